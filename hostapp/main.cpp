// tava-host: the host program of the preprocessing module. It checks its
// arguments, loads libTAVA64.so from its own folder, fills the HostContext
// (text grid, scroll-back, message catalogue, clock), runs one pass or more
// through DLL_MAIN and prints what each pass said and did: a summary line and
// where the report is, or on a stop where the run log is. Host layer: POSIX,
// dlopen and the ABI header only.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <set>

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
    {2526, "A sine load set has more than 200 points."},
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

// The texts shown as boxes in this pass: the scroll-back printed after the
// pass leaves them out, so that each message appears once.
std::set<std::string> g_shown_in_boxes;

int32_t TerminalMessageBox(HostWindow*, const char* text, const char* caption, uint32_t style) {
  g_shown_in_boxes.insert(text);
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
bool g_printed = false;      // the scroll-back of the current pass was printed
bool g_pass_running = false;  // inside DLL_MAIN: an exit from there is a stop
std::string g_stem;           // the problem path without extension
int g_pass = 0, g_passes = 1;  // the pass running and the passes asked for

// The scroll-back lines of the current pass, those shown as boxes left out.
void PrintScrollBack() {
  if (g_printed || g_context.ScrollBackText == nullptr) return;
  g_printed = true;
  const char* at = g_context.ScrollBackText;
  for (int32_t i = 0; i < g_context.ScrollBackCount && i <= g_context.Rows; ++i) {
    const int32_t n = g_scroll_lengths[static_cast<size_t>(i)];
    const std::string line(at, static_cast<size_t>(n > 0 ? n : 0));
    if (g_shown_in_boxes.count(line) == 0) std::printf("%s\n", line.c_str());
    at += n + 1;
  }
  std::fflush(stdout);
}

bool RegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whole-second modification time of a file (-1 when it does not exist).
// What a file looked like before a pass, to tell afterwards whether the pass
// wrote it. The file clock is coarser than the wall clock, so a file written
// just after a pass starts can carry a time a little before it: compare the
// file with itself, not with the clock.
struct FileStamp {
  bool exists = false;
  struct timespec modified = {};
  off_t size = 0;
  ino_t inode = 0;
};

FileStamp StampOf(const std::string& path) {
  struct stat st;
  FileStamp stamp;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.modified = st.st_mtim;
  stamp.size = st.st_size;
  stamp.inode = st.st_ino;
  return stamp;
}

bool WrittenSince(const std::string& path, const FileStamp& before) {
  const FileStamp now = StampOf(path);
  if (!now.exists) return false;
  return !before.exists || now.modified.tv_sec != before.modified.tv_sec ||
         now.modified.tv_nsec != before.modified.tv_nsec || now.size != before.size || now.inode != before.inode;
}

// ------------------------------------------- what a pass leaves on disk
// Read from the file formats, as any solver stage would read them.

int32_t WordAt(FILE* f, int64_t offset) {
  int32_t w = 0;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(&w, 4, 1, f) != 1) return 0;
  return w;
}

// Header word of a store or model file (0 when it does not open).
int32_t HeaderWord(const std::string& path, int word) {
  FILE* f = RegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (f == nullptr) return 0;
  const int32_t w = WordAt(f, 4LL * word);
  std::fclose(f);
  return w;
}

// Field f (stored numbering, 1 = the key) of record key of a store file;
// 0 when the file, the record or the field is not there.
int32_t StoreField(const std::string& path, int32_t key, int32_t field) {
  FILE* f = RegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (f == nullptr) return 0;
  const int64_t S = WordAt(f, 0), capacity = WordAt(f, 4), fields = WordAt(f, 8);
  int32_t value = 0;
  if (S >= 128 && S % 4 == 0 && key >= 1 && key <= capacity && field >= 1 && field <= fields) {
    const int64_t index = (8 * fields + S - 1) / S + 2;
    const int64_t data = index + (capacity + S / 4 - 1) / (S / 4);
    const int64_t block = WordAt(f, (index - 1) * S + 4LL * (key - 1));
    if (block >= 1 && WordAt(f, (data + block - 2) * S) == key) value = WordAt(f, (data + block - 2) * S + 4LL * (field - 1));
  }
  std::fclose(f);
  return value;
}

// The .LDT and .LDS stamps before a pass.
struct LoadFileStamps {
  FileStamp ldt, lds;
};

LoadFileStamps StampLoadFiles() { return {StampOf(g_stem + ".LDT"), StampOf(g_stem + ".LDS")}; }

// The load vectors of a pass: word 2 of .LDT record 1 when the pass wrote
// .LDT, else the .LDS records of double-precision vectors of the equations.
int64_t LoadVectorCount(const LoadFileStamps& before, int32_t equations) {
  const std::string ldt = g_stem + ".LDT", lds = g_stem + ".LDS";
  if (WrittenSince(ldt, before.ldt)) {
    FILE* f = std::fopen(ldt.c_str(), "rb");
    int32_t count = 0;
    if (f != nullptr) {
      if (WordAt(f, 0) >= 8) count = WordAt(f, 8);
      std::fclose(f);
    }
    return count;
  }
  struct stat st;
  if (equations > 0 && WrittenSince(lds, before.lds) && ::stat(lds.c_str(), &st) == 0)
    return static_cast<int64_t>(st.st_size) / (8LL * equations);
  return 0;
}

// One line for a pass that ended normally, and where its report is.
void PrintSummary(int pass, int passes, const LoadFileStamps& before, double seconds) {
  const int32_t nodes = HeaderWord(g_stem + ".NOD", 4);
  const int32_t elements = HeaderWord(g_stem + ".ELE", 4);
  const int32_t equations = StoreField(g_stem + ".MAS", 4, 26);  // (4, 25): the equation count
  const int64_t vectors = LoadVectorCount(before, equations);
  char head[32] = "";
  if (passes > 1) std::snprintf(head, sizeof head, " pass %d of %d", pass, passes);
  std::printf("tava-host: %s%s: %d nodes, %d elements, %d equations, %" PRId64 " load vector%s, %.1f s; report %s.OUT\n",
              g_stem.c_str(), head, nodes, elements, equations, vectors, vectors == 1 ? "" : "s", seconds,
              g_stem.c_str());
  std::fflush(stdout);
}

// At the exit of a pass that stopped: its messages, and where its run log is.
void ReportStop() {
  PrintScrollBack();
  if (!g_pass_running) return;
  g_pass_running = false;
  const std::string log = g_stem + ".LOG";
  if (!g_stem.empty() && !RegularFile(g_stem + ".MAS"))
    std::fprintf(stderr, "tava-host: looked for the run options file %s.MAS\n", g_stem.c_str());
  char which[40] = "the pass";
  if (g_passes > 1) std::snprintf(which, sizeof which, "pass %d of %d", g_pass, g_passes);
  if (!g_stem.empty() && RegularFile(log))
    std::fprintf(stderr, "tava-host: %s stopped; its run log is %s\n", which, log.c_str());
  else
    std::fprintf(stderr, "tava-host: %s stopped; no run log was written\n", which);
}

// The problem path that the module will use: the argument, else X.BAT's first line.
std::string ProblemStem(int argc, char** argv) {
  std::string stem;
  if (argc >= 3) {
    stem = argv[2];
  } else if (RegularFile("X.BAT")) {  // a pipe would hold the read: the module refuses it
    std::ifstream batch("X.BAT");
    std::getline(batch, stem);
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t' || stem.back() == '\r')) stem.pop_back();
  return stem;
}

// The start of a pass in whole seconds. TAVA_TEST_CLOCK=<seconds> (the
// module's clock fixed for tests) starts it at that second, so that the
// passes of separate runs store the same elapsed time.
int64_t StartSeconds() {
  const char* fixed = std::getenv("TAVA_TEST_CLOCK");
  if (fixed != nullptr && *fixed != '\0') {
    char* end = nullptr;
    const long long v = std::strtoll(fixed, &end, 10);
    if (*end == '\0' && v >= 0) return static_cast<int64_t>(v);
  }
  return static_cast<int64_t>(std::time(nullptr));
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
  c.StartTime = StartSeconds();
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
      "usage: tava-host 0 PROBLEM [--interactive] [--passes N]\n"
      "       tava-host 0            (the problem named by the first line of X.BAT)\n"
      "       tava-host --help\n"
      "\n"
      "Runs a preprocessing pass of the problem whose files share the path PROBLEM\n"
      "(without extension; PROBLEM.MAS must exist). The first argument is the element\n"
      "filter of the pass: an integer of at most 8 characters, 0 for every element.\n"
      "\n"
      "  --interactive  show the module's messages and questions on the terminal and\n"
      "                 read the answers (default: batch run, messages printed)\n"
      "  --passes N     run up to N passes one after the other in this process, as a\n"
      "                 host that runs the solver stages between them does; the first\n"
      "                 pass that stops ends the run\n"
      "  --help         show this text\n"
      "\n"
      "example:\n"
      "  tava-host 0 out/plate/PLATE     (reads out/plate/PLATE.MAS, .NOD, .ELE, ...)\n"
      "\n"
      "After each pass a line says what it did and where its report (PROBLEM.OUT) is.\n"
      "Exit status 0 after completed passes, 2 for wrong arguments; a pass that stops\n"
      "on an error exits with status 1 and writes its run log PROBLEM.LOG.\n",
      out);
}

// The module reads the first argument under I8 as the element filter: an
// integer (sign and digits) of at most 8 characters.
bool IsElementFilter(const std::string& a) {
  if (a.empty() || a.size() > 8) return false;
  size_t i = a[0] == '-' || a[0] == '+' ? 1 : 0;
  if (i == a.size()) return false;
  for (; i < a.size(); ++i)
    if (a[i] < '0' || a[i] > '9') return false;
  return true;
}

// Refuses the arguments: what is wrong, the usage, exit status 2.
[[noreturn]] void RefuseArguments(const std::string& why) {
  std::fprintf(stderr, "tava-host: %s\n\n", why.c_str());
  PrintUsage(stderr);
  std::exit(2);
}

struct Arguments {
  bool interactive = false;
  int passes = 1;
};

Arguments CheckArguments(int argc, char** argv) {
  Arguments a;
  if (argc < 2) RefuseArguments("no element filter and no problem were given");
  const std::string filter = argv[1];
  if (filter == "--help" || filter == "-h") {
    PrintUsage(stdout);
    std::exit(0);
  }
  if (filter.rfind("--", 0) == 0) RefuseArguments(filter + ": options go after the filter and the problem path");
  if (!IsElementFilter(filter)) {
    std::string why = "'" + filter + "' is not an element filter (an integer of at most 8 characters, 0 for every element)";
    if (argc == 2) why += "; to run the problem " + filter + ": tava-host 0 " + filter;
    RefuseArguments(why);
  }
  if (argc >= 3 && std::string(argv[2]).rfind("--", 0) == 0)
    RefuseArguments(std::string(argv[2]) + ": options go after the filter and the problem path");
  for (int i = 3; i < argc; ++i) {
    const std::string o = argv[i];
    if (o == "--interactive") {
      a.interactive = true;
    } else if (o == "--passes") {
      const std::string n = i + 1 < argc ? argv[++i] : "";
      char* end = nullptr;
      const long v = n.empty() ? 0 : std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || v < 1 || v > 10000)
        RefuseArguments("--passes takes a number of passes from 1 to 10000, not '" + n + "'");
      a.passes = static_cast<int>(v);
    } else if (o.rfind("--", 0) == 0) {
      RefuseArguments(o + ": unknown option");
    } else {
      RefuseArguments("'" + o + "': one problem path only; options are --interactive and --passes N");
    }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments options = CheckArguments(argc, argv);
  g_main_thread_id = ::pthread_self();
  g_stem = ProblemStem(argc, argv);
  FillContext(options.interactive, g_stem);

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
  // A pass that stops on an error ends the process inside the module.
  std::atexit(ReportStop);
  RunArguments arguments{};
  g_passes = options.passes;
  for (int pass = 1; pass <= options.passes; ++pass) {
    g_pass = pass;
    // Each pass starts with an empty scroll-back and its own clock.
    std::fill(g_scroll_back.begin(), g_scroll_back.end(), '\0');
    std::fill(g_scroll_lengths.begin(), g_scroll_lengths.end(), 0);
    g_context.ScrollBackCount = 0;
    g_context.StartTime = StartSeconds();
    g_shown_in_boxes.clear();
    g_printed = false;
    const LoadFileStamps before = StampLoadFiles();
    const auto started = std::chrono::steady_clock::now();
    g_pass_running = true;
    entry(&g_context, &arguments, 0);
    g_pass_running = false;
    PrintScrollBack();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    PrintSummary(pass, options.passes, before, took.count());
  }
  return 0;
}
