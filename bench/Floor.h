#pragma once

// What validation costs with the bare libraries: the baselines of every figure on validating notes.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/Notes.h"

namespace kmr::bench {

// The note that the baselines use, about 6.5 KB once signed. Subjects vary only its number.
inline constexpr test::NoteOptions kTypicalNote{.items = 5};

// `count` such notes, signed, one after the other.
std::string TypicalNotes(int count);

// What a file that users send starts with.
inline constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// The same notes, as a file: after the declaration.
std::string TypicalFile(int count);

// Per iteration: parse one note, check it against the XSD compiled beforehand, and verify its signature.
void Floor(benchmark::State& state);

// What the baseline of a batch checks of each note.
enum class Checks { kSchemaAndSignature, kSchemaOnly };

// Per iteration, a batch of `notes` such notes as a validator with the bare libraries judges it: parse the batch once,
// then copy each note into a document of its own, check it against the XSD, verify its signature unless told not to,
// and free it. Throws when it cannot parse the batch, finds no note, or a note fails.
std::function<void(benchmark::State&)> FloorOfBatch(int notes, Checks checks = Checks::kSchemaAndSignature);

// The notes of a batch, in a root element of their own, after the declaration.
std::string WrappedBatch(std::string_view notes);

// In a process of its own, as a baseline of peak memory: the notes of `file`, a WrappedBatch, judged as in
// FloorOfBatch, with the file read by the parser itself, so that the batch is held once. Returns 0. The bench runs it
// when called with this argument and the file.
int CheckBatchAtOnce(const std::string& file);
inline constexpr std::string_view kCheckBatchAtOnce = "--check-batch-at-once";

// Per iteration: compile the XSD, parse one note and check it, as a validator without a cache would.
void CompileXsdAndValidate(benchmark::State& state);

// Per iteration: parse an unsigned note and check it, which fails only at its end, where the signature is missing.
void ParseAndCheckUnsigned(benchmark::State& state, const std::string& note);

}  // namespace kmr::bench
