// tava-host: the host program of the preprocessing module. It loads
// libTAVA64.so from its own folder, fills the HostContext (text grid,
// scroll-back, message catalogue, clock), runs one pass through DLL_MAIN and
// prints the scroll-back. Host layer: POSIX, dlopen and the ABI header only.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "tava/abi.h"

namespace {

constexpr int32_t kRows = 25;
constexpr int32_t kColumns = 80;
constexpr int32_t kLongestMessage = 400;  // a formatted message and its NUL

// Our own texts for every catalogue number the module uses.
struct CatalogueText {
  int32_t number;
  const char* text;
};
constexpr CatalogueText kCatalogue[] = {
    {931, "Elapsed time"},
    {932, "TAVA64 prep 1.0 "},
    {939, "Run summary: %d nodes, %d elements, %d equations; run time "},
    {2501, "Node %d has elements whose degrees of freedom are not defined."},
    {2502, "Constraint equation names node %d; the highest node is %d."},
    {2503, "Coupled degrees of freedom name node %d; the highest node is %d."},
    {2504, "Point constraint names node %d; the highest node is %d."},
    {2505, "Bond coupling names node %d; the highest node is %d."},
    {2506, "The run asks for thermal loading, but no thermal results were found."},
    {2507, "Element type %s cannot be used in a nonlinear analysis."},
    {2508, "The nonlinear analysis has no time curve."},
    {2509, "The nonlinear analysis has a time step of zero."},
    {2510, "The nonlinear analysis has an end time of zero."},
    {2511, "The nonlinear analysis has no static time curve."},
    {2512, "The preprocessing run has stopped."},
    {2513, "The model has no nodes."},
    {2514, "Element %d refers to an element group that does not exist."},
    {2515, "No problem path was given and X.BAT was not found or is empty."},
    {2516, "The run options file (.MAS) of the problem was not found."},
    {2517, "A file of the problem could not be opened or written: "},
    {2518, "Element %d has a beam load with an invalid direction."},
    {2519, "Elbow element %d needs a third node."},
    {2520, "Pipe element %d cannot carry this distributed load."},
    {2521, "Pipe element %d has zero length."},
    {2522, "Beam element %d has zero length."},
    {2523, "Coordinate system %d is not defined."},
    {2524, "A loaded face has a normal of zero length."},
    {2525, "The number of harmonics is out of range."},
    {2526, "A sine load set has too few points."},
    {2527, "An angle of a cosine load set is negative."},
    {2528, "An angle of a sine load set is negative."},
    {2529, "An angle of a harmonic load set is out of range."},
    {2530, "A TETRA10 p-element has an order out of range."},
    {2531, "A shell p-element has an order out of range."},
    {2532, "A load on a centre node of a p-element is not allowed."},
    {2533, "The face table of the p-elements is full."},
};

struct Catalogue {
  std::vector<int32_t> start, end;
  std::string text;
};

Catalogue BuildCatalogue() {
  Catalogue c;
  int32_t highest = 0;
  for (const auto& t : kCatalogue) highest = t.number > highest ? t.number : highest;
  c.start.assign(static_cast<size_t>(highest), 0);
  c.end.assign(static_cast<size_t>(highest), 0);
  for (const auto& t : kCatalogue) {
    c.start[static_cast<size_t>(t.number - 1)] = static_cast<int32_t>(c.text.size());
    c.text += t.text;
    c.end[static_cast<size_t>(t.number - 1)] = static_cast<int32_t>(c.text.size());
  }
  return c;
}

// ------------------------------------------------------- terminal services

int32_t TerminalMessageBox(HostWindow*, const char* text, const char* caption, uint32_t style) {
  const uint32_t buttons = style & 0xF;
  std::fprintf(stderr, "\n[%s] %s\n", caption, text);
  const char* prompt = buttons == kBoxYesNo         ? "(y)es / (n)o: "
                       : buttons == kBoxOkCancel    ? "(o)k / (c)ancel: "
                       : buttons == kBoxRetryCancel ? "(r)etry / (c)ancel: "
                                                    : "press Enter: ";
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  char line[64] = {};
  if (std::fgets(line, sizeof(line), stdin) == nullptr) line[0] = '\0';
  const char a = line[0];
  if (buttons == kBoxYesNo) return a == 'y' || a == 'Y' ? kIdYes : kIdNo;
  if (buttons == kBoxOkCancel) return a == 'c' || a == 'C' ? kIdCancel : kIdOk;
  if (buttons == kBoxRetryCancel) return a == 'r' || a == 'R' ? kIdRetry : kIdCancel;
  return kIdOk;
}
void NoTimer(HostWindow*, uint32_t, uint32_t) {}
void NoKillTimer(HostWindow*, uint32_t) {}
void NoMessage(HostWindow*, uint32_t, uint64_t, int64_t) {}
constexpr HostWindowOps kTerminalWindowOps = {TerminalMessageBox, NoTimer, NoKillTimer, NoMessage};
HostWindow g_terminal_window{&kTerminalWindowOps};

void FixedWidths(HostDeviceContext*, uint32_t first, uint32_t last, int32_t* widths) {
  for (uint32_t c = first; c <= last; ++c) widths[c - first] = 8;
}
void NoColour(HostDeviceContext*, uint32_t) {}
void NoText(HostDeviceContext*, int32_t, int32_t, const char*, int32_t) {}
void NoRelease(HostDeviceContext*, HostWindow*) {}
constexpr HostDeviceContextOps kTerminalDcOps = {FixedWidths, NoColour, NoColour, NoText, NoRelease};
HostDeviceContext g_terminal_dc{&kTerminalDcOps};

void NoSuspend(HostThread*) {}
uint64_t MainThreadId(HostThread*);
constexpr HostThreadOps kThreadOps = {NoSuspend, NoSuspend, MainThreadId};
HostThread g_main_thread{&kThreadOps};
pthread_t g_main_thread_id;
uint64_t MainThreadId(HostThread*) { return static_cast<uint64_t>(g_main_thread_id); }

// ------------------------------------------------------------ the context

HostContext g_context{};
std::vector<int16_t> g_text_colours, g_back_colours, g_cell_x;
std::vector<char> g_cell_chars, g_scroll_back;
std::vector<int32_t> g_scroll_lengths;
Catalogue g_catalogue;
bool g_printed = false;

void PrintScrollBack() {
  if (g_printed || g_context.ScrollBackText == nullptr) return;
  g_printed = true;
  std::fputs(g_context.ScrollBackText, stdout);
  std::fflush(stdout);
}

// The problem path that the module will use: the argument, else X.BAT's first line.
std::string ProblemStem(int argc, char** argv) {
  std::string stem;
  if (argc >= 3) {
    stem = argv[2];
  } else {
    std::ifstream batch("X.BAT");
    std::getline(batch, stem);
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t' || stem.back() == '\r')) stem.pop_back();
  return stem;
}

void FillContext(bool interactive, const std::string& stem) {
  const size_t cells = static_cast<size_t>(kRows) * kColumns;
  g_text_colours.assign(cells, 1);
  g_back_colours.assign(cells, 0);
  g_cell_x.assign(cells + 1, 0);
  g_cell_chars.assign(cells, ' ');
  g_scroll_back.assign(static_cast<size_t>(kRows + 1) * kLongestMessage + 1, '\0');
  g_scroll_lengths.assign(static_cast<size_t>(kRows + 1), 0);
  g_catalogue = BuildCatalogue();

  HostContext& c = g_context;
  c.Window = interactive ? &g_terminal_window : nullptr;
  c.HostThreadHandle = &g_main_thread;
  c.StartTime = static_cast<int64_t>(std::time(nullptr));
  c.CellTextColours = g_text_colours.data();
  c.CellBackColours = g_back_colours.data();
  c.CellX = g_cell_x.data();
  c.CellChars = g_cell_chars.data();
  for (int r = 0; r < 25; ++r) {
    c.RowFirstChanged[r] = static_cast<int16_t>(kColumns + 1);
    c.RowLastChanged[r] = 0;
  }
  c.Batch = interactive ? 0 : 1;
  c.Columns = kColumns;
  c.Rows = kRows;
  c.DeviceContext = interactive ? &g_terminal_dc : nullptr;
  c.LineHeight = 16;
  c.CharWidth = 8;
  std::snprintf(c.Caption, sizeof(c.Caption), "%s", "TAVA64 preprocessing");
  c.RunKind = 0;
  c.MessageStart = g_catalogue.start.data();
  c.MessageEnd = g_catalogue.end.data();
  c.MessageText = g_catalogue.text.data();
  // A stem that leaves no room for an extension is passed with its length,
  // and the module names no file from it.
  std::snprintf(c.PathStem, sizeof(c.PathStem), "%s", stem.c_str());
  c.PathStemLength = static_cast<int32_t>(stem.size());
  c.ScrollBackText = g_scroll_back.data();
  c.ScrollBackLengths = g_scroll_lengths.data();
  c.ScrollBackCount = 0;
}

// The folder of this program, with a trailing '/'.
std::string OwnFolder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

void PrintUsage(FILE* out) {
  std::fputs(
      "usage: tava-host 0 PROBLEM [--interactive]\n"
      "       tava-host --help\n"
      "\n"
      "Runs one preprocessing pass of the problem whose files share the path PROBLEM\n"
      "(without extension; PROBLEM.MAS must exist). Without PROBLEM the first line of\n"
      "X.BAT in the working directory names the problem. The first argument is the\n"
      "element filter of the pass (0: every element).\n"
      "\n"
      "  --interactive  show the module's messages and questions on the terminal and\n"
      "                 read the answers (default: batch run, messages only printed)\n"
      "  --help         show this text\n"
      "\n"
      "The messages of the run are printed when the pass ends. Exit status 0 after a\n"
      "completed pass; a run that stops on an error exits with status 1 and writes\n"
      "PROBLEM.LOG.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  bool interactive = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if (a.rfind("--", 0) == 0) {
      if (a != "--interactive" || i < 3) {
        std::fprintf(stderr, "tava-host: %s: %s\n", a.c_str(),
                     a == "--interactive" ? "options go after the filter and the problem path"
                                          : "unknown option");
        PrintUsage(stderr);
        return 2;
      }
      interactive = true;
    }
  }
  g_main_thread_id = ::pthread_self();
  FillContext(interactive, ProblemStem(argc, argv));

  const std::string library = OwnFolder() + "libTAVA64.so";
  void* module = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "tava-host: cannot load %s: %s\n", library.c_str(), ::dlerror());
    return 3;
  }
  auto entry = reinterpret_cast<ModuleEntry>(::dlsym(module, "DLL_MAIN"));
  if (entry == nullptr) {
    std::fprintf(stderr, "tava-host: %s has no DLL_MAIN\n", library.c_str());
    return 3;
  }
  // A run that stops on an error ends the process inside the module.
  std::atexit(PrintScrollBack);
  RunArguments arguments{};
  entry(&g_context, &arguments, 0);
  PrintScrollBack();
  return 0;
}
