// Stores whose first field holds a value of its own (the node or element of
// a design constraint, the set number of a bond coupling, the data record of
// a water-motion index) read whole when that value differs from the key;
// any other store still refuses a block whose first word names another key.
#include <gtest/gtest.h>

#include <cstdint>

#include "store/store.h"
#include "store/store_fixture.h"

namespace {

using namespace tava;
using testkit::StoreFileWriter;
using FirstFieldTest = storetest::StoreTest;

TEST_F(FirstFieldTest, ValueOfItsOwnOrAnotherKey) {
  const struct {
    int32_t Store;
    bool Kept;
  } cases[] = {{kStoreONC, true}, {kStoreOEC, true}, {kStoreJB2, true}, {kStoreWMT, true},
               {kStoreILC, false}, {kStoreDVA, false}, {kStoreBML, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(storetest::kExtensions[c.Store - 1]);
    StoreFileWriter w(32, 16);
    w.SetInt(1, 2, 11);
    w.SetInt(2, 1, 7);  // node 7, set 7 or data record 7 in record 2
    w.SetInt(2, 2, 22);
    Write(c.Store, w);
    Init();
    EXPECT_EQ(ReadStoreInt(c.Store, 2, 1), c.Kept ? 7 : 0);
    EXPECT_EQ(ReadStoreInt(c.Store, 2, 2), c.Kept ? 22 : 0);
    EXPECT_EQ(ReadStoreInt(c.Store, 1, 2), c.Kept ? 11 : 0);  // a refused file reads as empty from then on
    CloseAllStoreFiles();
  }
}

}  // namespace
