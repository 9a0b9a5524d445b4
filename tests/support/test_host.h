// Host pieces shared by the test programs: a message catalogue, scroll-back
// buffers, a window whose message boxes print to stderr, the problem stem of
// a host context, and a printing host made of them. Test code: fills the host
// tables of tava/abi.h and sets the module's saved host context.
#ifndef TAVA_TESTS_SUPPORT_TEST_HOST_H
#define TAVA_TESTS_SUPPORT_TEST_HOST_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tava/abi.h"

namespace testsupport {

// The host's message catalogue: text n lies at text[starts[n-1], ends[n-1]).
struct Catalogue {
  static constexpr int32_t kSize = 3000;
  std::vector<int32_t> starts, ends;
  std::string text;

  void SetNumbered();  // text n is "message n" for every n
  void SetTexts(const std::map<int32_t, std::string>& texts);  // only these
  void Install(HostContext& context);
};

// The scroll-back: `rows` line lengths and room for `textBytes` of text.
struct ScrollBackBuffers {
  std::vector<char> text;
  std::vector<int32_t> lengths;

  ScrollBackBuffers(size_t textBytes, size_t rows);
  void Install(HostContext& context);
};

// The scroll-back lines written so far (each line ends with a NUL).
std::vector<std::string> ScrollBackLines(const HostContext& context);

// Window operations whose message box prints "box: <text>" to stderr and
// answers OK; the timers and messages do nothing.
extern const HostWindowOps kPrintingWindowOps;

// Sets the problem stem, keeping room for an extension.
void SetPathStem(HostContext& context, const std::string& stem);

// A host context with a printing window, a 24 x 80 grid, the numbered
// catalogue and a scroll-back of 64 lines in 64 KiB.
class PrintingHost {
 public:
  explicit PrintingHost(const char* caption);
  PrintingHost(const PrintingHost&) = delete;
  PrintingHost& operator=(const PrintingHost&) = delete;
  ~PrintingHost();  // leaves no saved context pointing here
  HostContext& Context() { return context_; }
  const HostContext& Context() const { return context_; }
  void Install();  // makes it the module's saved host context

 private:
  HostContext context_{};
  HostWindow window_{};
  Catalogue catalogue_;
  ScrollBackBuffers scroll_{64 * 1024, 64};
};

}  // namespace testsupport

#endif  // TAVA_TESTS_SUPPORT_TEST_HOST_H
