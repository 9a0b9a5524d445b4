// The host pieces shared by the test programs (see test_host.h).
#include "support/test_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host.h"

namespace testsupport {
namespace {

// Fills a host context with raw pointers into buffers that test objects own, so those buffers must
// outlive the context's use and be installed again after a rebuild. A PrintingHost wires up its
// own members on construction, but the module sees its context only after Install, and its
// destructor withdraws it.
int32_t PrintingBox(HostWindow*, const char* text, const char*, uint32_t) {
  std::fprintf(stderr, "box: %s\n", text);
  return kIdOk;
}
void NoTimer(HostWindow*, uint32_t, uint32_t) {}
void NoKill(HostWindow*, uint32_t) {}
void NoSend(HostWindow*, uint32_t, uint64_t, int64_t) {}

}  // namespace

const HostWindowOps kPrintingWindowOps = {PrintingBox, NoTimer, NoKill, NoSend};

void Catalogue::SetNumbered() {
  std::map<int32_t, std::string> texts;
  for (int32_t n = 1; n <= kSize; ++n) texts.emplace_hint(texts.end(), n, "message " + std::to_string(n));
  SetTexts(texts);
}

// Numbers must lie in 1 to kSize, since n - 1 is used as an unchecked index. Texts 1 "ab" and 3
// "c" give text "abc", with ranges [0, 2) and [2, 3); number 2 keeps the empty range [0, 0).
void Catalogue::SetTexts(const std::map<int32_t, std::string>& texts) {
  text.clear();
  starts.assign(kSize, 0);
  ends.assign(kSize, 0);
  for (const auto& [n, line] : texts) {
    starts[static_cast<size_t>(n - 1)] = static_cast<int32_t>(text.size());
    text += line;
    ends[static_cast<size_t>(n - 1)] = static_cast<int32_t>(text.size());
  }
}

void Catalogue::Install(HostContext& context) {
  context.MessageStart = starts.data();
  context.MessageEnd = ends.data();
  context.MessageText = text.data();
}

ScrollBackBuffers::ScrollBackBuffers(size_t textBytes, size_t rows) : text(textBytes, '\0'), lengths(rows, 0) {}

void ScrollBackBuffers::Install(HostContext& context) {
  context.ScrollBackText = text.data();
  context.ScrollBackLengths = lengths.data();
}

std::vector<std::string> ScrollBackLines(const HostContext& context) {
  std::vector<std::string> lines;
  const char* p = context.ScrollBackText;
  for (int32_t i = 0; i < context.ScrollBackCount; ++i) {
    lines.emplace_back(p, static_cast<size_t>(context.ScrollBackLengths[i]));
    // The stored length leaves out the NUL, hence the extra 1: after a 3-character line at offset
    // 0 the next starts at 4.
    p += context.ScrollBackLengths[i] + 1;
  }
  return lines;
}

void SetPathStem(HostContext& context, const std::string& stem) {
  // Five bytes stay free, enough for a dot, three letters and the NUL; a longer stem is cut
  // silently.
  const size_t length = std::min(stem.size(), sizeof context.PathStem - 5);
  std::memset(context.PathStem, 0, sizeof context.PathStem);
  std::memcpy(context.PathStem, stem.data(), length);
  context.PathStemLength = static_cast<int32_t>(length);
}

PrintingHost::PrintingHost(const char* caption) {
  window_.ops = &kPrintingWindowOps;
  context_.Window = &window_;
  context_.Rows = 24;
  context_.Columns = 80;
  std::snprintf(context_.Caption, sizeof context_.Caption, "%s", caption);
  catalogue_.SetNumbered();
  catalogue_.Install(context_);
  scroll_.Install(context_);
}

PrintingHost::~PrintingHost() {
  // Another host installed since then stays in place.
  if (tava::SavedHostContext == &context_) tava::SavedHostContext = nullptr;
}

void PrintingHost::Install() { tava::SavedHostContext = &context_; }

}  // namespace testsupport
