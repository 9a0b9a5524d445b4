// Fake renumbering libraries for the loading tests: each fills the node order
// of a request its own way (or exports no entry at all), so that the module's
// check of the returned order and its fallback can be shown. Test code only;
// it sees the model only through the model block of the request.
#ifndef TAVA_TESTS_FAKES_FAKE_ENTRY_H
#define TAVA_TESTS_FAKES_FAKE_ENTRY_H

#include <cstdint>

#include "tava/abi.h"

namespace fake {

inline int32_t HighestNode(const RenumberRequest* request) {
  return static_cast<int32_t>(request->Block->Slots[kSlotHighestNode]);
}
inline const uint8_t* NodeExists(const RenumberRequest* request) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(request->Block->Slots[kSlotNodeExists]));
}

}  // namespace fake

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#endif  // TAVA_TESTS_FAKES_FAKE_ENTRY_H
