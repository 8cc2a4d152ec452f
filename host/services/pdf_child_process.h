// Runs the PDF writer in a process of its own under resource limits, so that a
// hostile document can crash, hang or exhaust only that process, never the host.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "services/pdf_child_files.h"

namespace kest {

struct PdfChildLimits {
  // Address space of the process, on top of six times the document's size
  // (the document mapped, qpdf's objects, the new document as it is built).
  std::uint64_t memory_bytes = std::uint64_t{2} << 30;
  std::chrono::seconds cpu_time{60};
  // Waiting, sleeping or blocked: the host stops the process after this long.
  std::chrono::milliseconds wall_time{std::chrono::seconds(90)};
  // Background work: scheduled only on processor time nothing else wants, so that it never
  // takes a core from the interface's threads (drawing, typing), and every free core when they
  // are idle. A batch job at the normal priority still got its equal share: with one extractor
  // per core, the pages drew with half a core.
  bool background = false;
};

struct PdfChildCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // after the program's own name
  PdfChildLimits limits;
};

inline constexpr const char* kPdfWriterProgram = "kest-pdf-writer";

// The writer's program for the binary at `executable`: beside it in a build
// tree, or where installation puts it relative to the binary's folder.
std::optional<std::filesystem::path> find_pdf_writer(const std::filesystem::path& executable);

// A helper program `name` for the binary at `executable`: beside it in a build tree, or at
// `install_path` relative to the binary's folder.
std::optional<std::filesystem::path> find_helper_program(const std::filesystem::path& executable,
                                                         const char* name, const char* install_path);

// The running binary, as the kernel knows it.
std::optional<std::filesystem::path> running_executable();

inline constexpr std::string_view kPdfStart = "%PDF-";

struct PdfChildFiles {
  const UniqueFd& request;   // sealed
  const UniqueFd& document;  // sealed
  std::uint64_t document_size;
  const UniqueFd& output;  // empty; the process writes the annotated document into it
  // How a sound output begins: a PDF document, or the JSON object of a names request.
  std::string_view output_start = kPdfStart;
};

// Starts `command` with the files on the descriptors of pdf_child_protocol.h,
// waits for it and returns the size of the document it wrote. The writer's own
// refusals come back as its error text; a crash, a signal, a limit or the wall
// clock become "the PDF writer stopped: …". Blocks: call it from a task.
Result<std::uint64_t> run_pdf_child(const PdfChildCommand& command, const PdfChildFiles& files);

// Starts `command` under its limits with `descriptors` placed at 0 to 4 and every other
// descriptor closed; the caller watches and reaps the process, and applies its own wall clock
// (the limits' wall_time does not apply). For long-lived helpers that talk over pipes.
Result<pid_t> start_pdf_child(const PdfChildCommand& command, const std::array<int, 5>& descriptors,
                              std::uint64_t document_size);

// Kills and reaps a process from start_pdf_child.
void stop_pdf_child(pid_t pid);

}  // namespace kest
