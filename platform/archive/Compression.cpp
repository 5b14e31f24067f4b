#include "platform/archive/Compression.h"

#define ZLIB_CONST
#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <array>
#include <memory>

#include "platform/runtime/Finally.h"

namespace kmr::platform {

namespace {

constexpr int kGzipFormat = MAX_WBITS + 16;
constexpr int kDefaultMemoryLevel = 8;

using Chunk = std::array<char, std::size_t{16} << 10>;

z_stream StreamOver(std::string_view bytes) {
  z_stream stream{};
  stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  if (stream.avail_in != bytes.size()) throw EArchiveError("O conteúdo é grande demais para o formato gzip.");
  return stream;
}

void AppendWithin(std::size_t limit, std::string& out, const Chunk& chunk, std::size_t size) {
  if (out.size() + size > limit) throw EArchiveError(Fmt("O conteúdo descompactado passa de %d bytes.", limit));
  out.append(chunk.data(), size);
}

}  // namespace

std::string Gzip(std::string_view bytes) {
  z_stream stream = StreamOver(bytes);
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipFormat, kDefaultMemoryLevel, Z_DEFAULT_STRATEGY);
  const Finally release([&] { deflateEnd(&stream); });
  std::string packed(deflateBound(&stream, bytes.size()), '\0');
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw EArchiveError("Não foi possível compactar o conteúdo.");
  packed.resize(stream.total_out);
  return packed;
}

std::string Gunzip(std::string_view bytes, std::size_t limit) {
  z_stream stream = StreamOver(bytes);
  inflateInit2(&stream, kGzipFormat);
  const Finally release([&] { inflateEnd(&stream); });
  std::string unpacked;
  Chunk chunk;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = chunk.size();
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) throw EArchiveError("O conteúdo não é um gzip válido e completo.");
    AppendWithin(limit, unpacked, chunk, chunk.size() - stream.avail_out);
    if (status != Z_STREAM_END) continue;
    if (stream.avail_in == 0 || *stream.next_in == 0) return unpacked;  // zeros are padding
    inflateReset(&stream);                                              // anything else must be another member
  }
}

bool IsZip(std::string_view bytes) { return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06"); }

std::string UnzipFirstFile(std::string_view bytes, std::size_t limit) {
  const std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
  archive_read_support_format_zip(zip.get());
  archive_entry* entry = nullptr;
  int status = archive_read_open_memory(zip.get(), bytes.data(), bytes.size());
  do {
    if (status != ARCHIVE_FATAL) status = archive_read_next_header(zip.get(), &entry);
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) throw EArchiveError("O ZIP está vazio ou danificado.");
  } while (archive_entry_filetype(entry) != AE_IFREG);

  std::string unpacked;
  Chunk chunk;
  while (const la_ssize_t size = archive_read_data(zip.get(), chunk.data(), chunk.size())) {
    if (size < 0) throw EArchiveError("O ZIP está danificado ou protegido por senha.");
    AppendWithin(limit, unpacked, chunk, size);
  }
  return unpacked;
}

}  // namespace kmr::platform
