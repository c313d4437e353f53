/*
 * Checks the two-way table between control paths and their 16-bit addresses. Building a
 * VexelAddressSpace registers its fixed table and appends one change per row to the vector it is
 * given, which is how the tests see the assigned addresses. Lookups then go from path to address
 * and back, and answer none for anything unregistered. The plain AddressSpaceInteger is tested
 * from empty, for repeated paths and for the upper limit of its address range.
 */
#include "engine/remote/AddressSpaceInteger.h"
#include "engine/remote/RCLog.h"
#include "engine/remote/VexelAddressSpace.h"

#include <gtest/gtest.h>

#include <string>

namespace hzx::rc {
namespace {

TEST(VexelAddressSpace, fixedTableHoldsAddressesZeroTo102InTableOrder) {
  std::vector<AddressSpaceChange> changes;
  VexelAddressSpace space(changes);
  // A fatal check, because the loop below uses each change's index to read the fixed table.
  ASSERT_EQ(changes.size(), 103u);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].info.address, i);
    EXPECT_EQ(changes[i].info.path, VexelAddressSpace::fixedTable()[i].path);
  }
}

TEST(VexelAddressSpace, lookupsAnswerAddressAndCapabilities) {
  std::vector<AddressSpaceChange> changes;
  VexelAddressSpace space(changes);
  struct Case {
    const char* path;
    std::uint16_t address;
    std::uint8_t capabilities;
  };
  const Case cases[] = {
      {"/synth/oscillatorA/shape/set", 0, 1},
      {"/synth/oscillatorA/shape/reset", 1, 0},
      {"/synth/oscillatorA/sourceMode/increment", 8, 0},
      {"/synth/oscillatorA/frequency/extraFine", 12, 1},
      {"/synth/oscillatorB/shape/set", 18, 1},
      {"/synth/oscillatorC/saturation/reset", 53, 0},
      {"/synth/kaleidoscope/divisions/coarse", 76, 1},
      {"/synth/snapshotPad/y/set", 83, 1},
      {"/synth/snapshotPad/saveSnapshot1", 84, 0},
      {"/synth/snapshotPad/saveSnapshot4", 87, 0},
      {"/synth/duallfo/controlMode/increment", 102, 0},
  };
  for (const Case& c : cases) {
    // Looks up both ways, so a row passes only if path and address lead to each other.
    auto byPath = space.info_for_path(c.path);
    ASSERT_TRUE(byPath) << c.path;
    EXPECT_EQ(byPath->address, c.address) << c.path;
    EXPECT_EQ(byPath->capabilities, c.capabilities) << c.path;
    auto byAddress = space.info_for_address(c.address);
    ASSERT_TRUE(byAddress);
    EXPECT_EQ(byAddress->path, c.path);
  }
}

TEST(VexelAddressSpace, capabilitiesFollowTheLastPathComponent) {
  for (const FixedPath& row : VexelAddressSpace::fixedTable()) {
    const std::string path = row.path;
    // For "/synth/oscillatorA/shape/set" this gives "set", so the row must have capabilities 1;
    // "reset" or "increment" must have 0.
    const std::string last = path.substr(path.rfind('/') + 1);
    const bool number = last == "set" || last == "coarse" || last == "fine" || last == "extraFine";
    EXPECT_EQ(row.capabilities, number ? 1 : 0) << path;
  }
}

TEST(VexelAddressSpace, unknownLookupsAnswerNone) {
  std::vector<AddressSpaceChange> changes;
  VexelAddressSpace space(changes);
  // 103 is the first address after the table's last, 102, and 65535 is the largest the type can
  // hold.
  EXPECT_FALSE(space.info_for_address(103));
  EXPECT_FALSE(space.info_for_address(65535));
  // Paths match exactly: a trailing slash or a capital letter makes a different path.
  EXPECT_FALSE(space.info_for_path("/synth/oscillatorA/shape/set/"));
  EXPECT_FALSE(space.info_for_path("/synth/OscillatorA/shape/set"));
  EXPECT_FALSE(space.info_for_path(""));
}

TEST(AddressSpaceInteger, registeringAgainKeepsAddressReplacesCapabilitiesAndStillRecords) {
  AddressSpaceInteger space;
  std::vector<AddressSpaceChange> changes;
  space.register_path("/a", 1, changes);
  space.register_path("/b", 1, changes);
  // The third call adds a third change but no third path: "/a" stays at address 0 while its
  // capabilities go from 1 to 0.
  space.register_path("/a", 0, changes);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[2].info, (AddressInfo{"/a", 0, 0}));
  EXPECT_EQ(space.info_for_path("/a")->capabilities, 0);
  EXPECT_EQ(space.size(), 2u);
}

TEST(AddressSpaceInteger, the65536thPathIsRefusedWithItsMessage) {
  AddressSpaceInteger space;
  std::vector<AddressSpaceChange> changes;
  changes.reserve(65536);
  // Paths "/p0" to "/p65534" take addresses 0 to 65534, which fills the space; address 65535 is
  // not handed out.
  for (int i = 0; i < 65535; ++i) ASSERT_TRUE(space.register_path("/p" + std::to_string(i), 1, changes));
  EXPECT_EQ(changes.back().info.address, 65534);

  std::vector<std::string> lines;
  log::setObserver([&](log::Level, std::string_view, std::string_view text) { lines.emplace_back(text); });
  EXPECT_FALSE(space.register_path("/one-too-many", 1, changes));
  // Unset before `lines` goes out of scope, since the observer holds a reference to it.
  log::setObserver(nullptr);
  EXPECT_EQ(changes.size(), 65535u);
  EXPECT_FALSE(space.info_for_path("/one-too-many"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "AddressSpaceInteger registered too many addresses");
  // An existing path can still be updated at the limit.
  EXPECT_TRUE(space.register_path("/p7", 0, changes));
}

}  // namespace
}  // namespace hzx::rc
