/*
 * Packs and unpacks gzip data with zlib, and hands ZIP data to the archive backend. Gzip writes
 * into one buffer of the largest size needed, while Gunzip works through a fixed chunk. Both
 * unpackers gather their output through AppendWithin, so one limit check covers the two formats.
 */
#include "platform/archive/Compression.h"

#define ZLIB_CONST
#include <zlib.h>

#include <array>

#include "platform/archive/Backend.h"
#include "platform/runtime/Finally.h"

namespace kmr::platform {

namespace {

// Adding 16 to the window bits makes zlib write, and accept, only the gzip wrapper: 15 + 16 = 31.
constexpr int kGzipFormat = MAX_WBITS + 16;
constexpr int kDefaultMemoryLevel = 8;

using Chunk = std::array<char, std::size_t{16} << 10>;

z_stream StreamOver(std::string_view bytes) {
  z_stream stream{};
  stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  // zlib counts input in a uInt: with 32 bits, 4 GiB + 1 bytes would become 1, so a changed value
  // is refused.
  if (stream.avail_in != bytes.size()) throw EArchiveError("O conteúdo é grande demais para o formato gzip.");
  return stream;
}

void AppendWithin(std::size_t limit, std::string& out, std::string_view piece) {
  if (out.size() + piece.size() > limit) {
    throw EArchiveError(Fmt("O conteúdo descompactado passa de %d bytes.", limit));
  }
  out += piece;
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
    // Input that ends too early lets inflate make no progress; it then gives Z_BUF_ERROR, which
    // ends the loop here.
    if (status != Z_OK && status != Z_STREAM_END) throw EArchiveError("O conteúdo não é um gzip válido e completo.");
    AppendWithin(limit, unpacked, {chunk.data(), chunk.size() - stream.avail_out});
    if (status != Z_STREAM_END) continue;
    if (stream.avail_in == 0 || *stream.next_in == 0) return unpacked;  // zeros are padding
    // The reset keeps the input position, and `unpacked` goes on growing, so the limit holds for
    // all members together.
    inflateReset(&stream);                                              // anything else must be another member
  }
}

// The second signature opens an archive without members.
bool IsZip(std::string_view bytes) { return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06"); }

std::string UnzipFirstFile(std::string_view bytes, std::size_t limit) {
  std::string unpacked;
  LoadArchiveBackend().read_first_zip_file(bytes,
                                           [&](std::string_view piece) { AppendWithin(limit, unpacked, piece); });
  return unpacked;
}

}  // namespace kmr::platform
