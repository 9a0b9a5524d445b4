// tava-mkmodel: writes an example problem of the test kit into a folder.
//   tava-mkmodel plate DIR/PLATE
//   tava-mkmodel block NX NY NZ DIR/BLOCK
//   tava-mkmodel frame NX NY NZ DIR/FRAME
//   tava-mkmodel tetra10 NX NY NZ DIR/STEM
// DIR is created when missing. A test-kit program: uses only testkit/.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "testkit/meshes.h"
#include "testkit/model_builder.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tava-mkmodel plate DIR/PLATE\n"
               "       tava-mkmodel block NX NY NZ DIR/BLOCK\n"
               "       tava-mkmodel frame NX NY NZ DIR/FRAME\n"
               "       tava-mkmodel tetra10 NX NY NZ DIR/STEM\n");
  return 2;
}

// A count of cells: 1 .. 1000 (0 allowed for a frame direction).
bool ParseCount(const char* text, int32_t least, int32_t& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < least || v > 1000) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string kind = argv[1];
  int32_t n[3] = {0, 0, 0};
  std::string stem;
  if (kind == "plate" && argc == 3) {
    stem = argv[2];
  } else if ((kind == "block" || kind == "frame" || kind == "tetra10") && argc == 6) {
    const int32_t least = kind == "frame" ? 0 : 1;
    for (int i = 0; i < 3; ++i)
      if (!ParseCount(argv[2 + i], least, n[i])) {
        std::fprintf(stderr, "tava-mkmodel: cell count '%s' is not %d to 1000\n", argv[2 + i], least);
        return 2;
      }
    stem = argv[5];
  } else {
    return Usage();
  }
  try {
    const std::filesystem::path folder = std::filesystem::path(stem).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    testkit::ModelBuilder b;
    if (kind == "plate") testkit::AddPlateExample(b);
    if (kind == "block") testkit::AddBlockExample(b, n[0], n[1], n[2]);
    if (kind == "frame") testkit::AddFrameExample(b, n[0], n[1], n[2]);
    if (kind == "tetra10") testkit::AddTetraBlockExample(b, n[0], n[1], n[2]);
    if (!b.Write(stem)) {
      std::fprintf(stderr, "tava-mkmodel: cannot write the files of %s\n", stem.c_str());
      return 1;
    }
    std::printf("%s: %d nodes, %d elements\n", stem.c_str(), b.NodeCount(), b.ElementCount());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tava-mkmodel: %s\n", e.what());
    return 1;
  }
  return 0;
}
