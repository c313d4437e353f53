/*
 * Holds the compiled-in list of controllable paths and feeds it, row by row, into the integer
 * address space that answers the lookups. A path's address is nowhere written as data: it follows
 * from the row's position, so the order of the table is part of the interface and the numbers
 * beside the rows are only comments. The same table is handed out unchanged by fixedTable(), which
 * lets a caller walk paths and capabilities without an instance. After construction nothing here
 * changes the table or the registered paths.
 */
#include "engine/remote/VexelAddressSpace.h"

namespace hzx::rc {
namespace {

// Marks a path that takes a value. It is stored in FixedPath::capabilities and passed on to
// register_path as it is, so it has to keep the meaning given beside that field.
constexpr std::uint8_t kNumber = 1;
// Marks a path that is triggered and carries no value, such as a reset. Being 0, it is also what a
// row would get if its capability were left out of the braces, so a forgotten kNumber would
// compile and silently turn a value path into a gate.
constexpr std::uint8_t kGate = 0;

// Capabilities follow the last path component: "set", "coarse", "fine" and "extraFine" take
// Number; "reset", "increment" and "saveSnapshot1" to "saveSnapshot4" take Gate. The node names
// are those the object layer gives its control-node tree. Row n is address n.
constexpr FixedPath kFixedTable[] = {
    {"/synth/oscillatorA/shape/set", kNumber},  // 0
    {"/synth/oscillatorA/shape/reset", kGate},  // 1
    {"/synth/oscillatorA/sync/set", kNumber},  // 2
    {"/synth/oscillatorA/sync/reset", kGate},  // 3
    {"/synth/oscillatorA/modAmount/set", kNumber},  // 4
    {"/synth/oscillatorA/modAmount/reset", kGate},  // 5
    {"/synth/oscillatorA/fmAmount/set", kNumber},  // 6
    {"/synth/oscillatorA/fmAmount/reset", kGate},  // 7
    {"/synth/oscillatorA/sourceMode/increment", kGate},  // 8
    {"/synth/oscillatorA/modDest/increment", kGate},  // 9
    {"/synth/oscillatorA/frequency/coarse", kNumber},  // 10
    {"/synth/oscillatorA/frequency/fine", kNumber},  // 11
    {"/synth/oscillatorA/frequency/extraFine", kNumber},  // 12
    {"/synth/oscillatorA/frequency/reset", kGate},  // 13
    {"/synth/oscillatorA/hue/set", kNumber},  // 14
    {"/synth/oscillatorA/hue/reset", kGate},  // 15
    {"/synth/oscillatorA/saturation/set", kNumber},  // 16
    {"/synth/oscillatorA/saturation/reset", kGate},  // 17
    {"/synth/oscillatorB/shape/set", kNumber},  // 18
    {"/synth/oscillatorB/shape/reset", kGate},  // 19
    {"/synth/oscillatorB/sync/set", kNumber},  // 20
    {"/synth/oscillatorB/sync/reset", kGate},  // 21
    {"/synth/oscillatorB/modAmount/set", kNumber},  // 22
    {"/synth/oscillatorB/modAmount/reset", kGate},  // 23
    {"/synth/oscillatorB/fmAmount/set", kNumber},  // 24
    {"/synth/oscillatorB/fmAmount/reset", kGate},  // 25
    {"/synth/oscillatorB/sourceMode/increment", kGate},  // 26
    {"/synth/oscillatorB/modDest/increment", kGate},  // 27
    {"/synth/oscillatorB/frequency/coarse", kNumber},  // 28
    {"/synth/oscillatorB/frequency/fine", kNumber},  // 29
    {"/synth/oscillatorB/frequency/extraFine", kNumber},  // 30
    {"/synth/oscillatorB/frequency/reset", kGate},  // 31
    {"/synth/oscillatorB/hue/set", kNumber},  // 32
    {"/synth/oscillatorB/hue/reset", kGate},  // 33
    {"/synth/oscillatorB/saturation/set", kNumber},  // 34
    {"/synth/oscillatorB/saturation/reset", kGate},  // 35
    {"/synth/oscillatorC/shape/set", kNumber},  // 36
    {"/synth/oscillatorC/shape/reset", kGate},  // 37
    {"/synth/oscillatorC/sync/set", kNumber},  // 38
    {"/synth/oscillatorC/sync/reset", kGate},  // 39
    {"/synth/oscillatorC/modAmount/set", kNumber},  // 40
    {"/synth/oscillatorC/modAmount/reset", kGate},  // 41
    {"/synth/oscillatorC/fmAmount/set", kNumber},  // 42
    {"/synth/oscillatorC/fmAmount/reset", kGate},  // 43
    {"/synth/oscillatorC/sourceMode/increment", kGate},  // 44
    {"/synth/oscillatorC/modDest/increment", kGate},  // 45
    {"/synth/oscillatorC/frequency/coarse", kNumber},  // 46
    {"/synth/oscillatorC/frequency/fine", kNumber},  // 47
    {"/synth/oscillatorC/frequency/extraFine", kNumber},  // 48
    {"/synth/oscillatorC/frequency/reset", kGate},  // 49
    {"/synth/oscillatorC/hue/set", kNumber},  // 50
    {"/synth/oscillatorC/hue/reset", kGate},  // 51
    {"/synth/oscillatorC/saturation/set", kNumber},  // 52
    {"/synth/oscillatorC/saturation/reset", kGate},  // 53
    {"/synth/mixer/controlA/set", kNumber},  // 54
    {"/synth/mixer/controlA/reset", kGate},  // 55
    {"/synth/mixer/controlB/set", kNumber},  // 56
    {"/synth/mixer/controlB/reset", kGate},  // 57
    {"/synth/mixer/controlC/set", kNumber},  // 58
    {"/synth/mixer/controlC/reset", kGate},  // 59
    {"/synth/crossfader/fade/set", kNumber},  // 60
    {"/synth/crossfader/fade/reset", kGate},  // 61
    {"/synth/sigProc/controlA/set", kNumber},  // 62
    {"/synth/sigProc/controlA/reset", kGate},  // 63
    {"/synth/sigProc/controlB/set", kNumber},  // 64
    {"/synth/sigProc/controlB/reset", kGate},  // 65
    {"/synth/sigProc/mode/set", kNumber},  // 66
    {"/synth/sigProc/mode/reset", kGate},  // 67
    {"/synth/transform/angle/set", kNumber},  // 68
    {"/synth/transform/angle/reset", kGate},  // 69
    {"/synth/transform/scale/set", kNumber},  // 70
    {"/synth/transform/scale/reset", kGate},  // 71
    {"/synth/transform/offsetX/set", kNumber},  // 72
    {"/synth/transform/offsetX/reset", kGate},  // 73
    {"/synth/transform/offsetY/set", kNumber},  // 74
    {"/synth/transform/offsetY/reset", kGate},  // 75
    {"/synth/kaleidoscope/divisions/coarse", kNumber},  // 76
    {"/synth/kaleidoscope/divisions/fine", kNumber},  // 77
    {"/synth/kaleidoscope/divisions/set", kNumber},  // 78
    {"/synth/kaleidoscope/divisions/reset", kGate},  // 79
    {"/synth/trails/controlFbk/set", kNumber},  // 80
    {"/synth/trails/controlFbk/reset", kGate},  // 81
    {"/synth/snapshotPad/x/set", kNumber},  // 82
    {"/synth/snapshotPad/y/set", kNumber},  // 83
    {"/synth/snapshotPad/saveSnapshot1", kGate},  // 84
    {"/synth/snapshotPad/saveSnapshot2", kGate},  // 85
    {"/synth/snapshotPad/saveSnapshot3", kGate},  // 86
    {"/synth/snapshotPad/saveSnapshot4", kGate},  // 87
    {"/synth/lfo/freq/set", kNumber},  // 88
    {"/synth/lfo/freq/reset", kGate},  // 89
    {"/synth/duallfo/controlA/set", kNumber},  // 90
    {"/synth/duallfo/controlA/reset", kGate},  // 91
    {"/synth/duallfo/skewA/set", kNumber},  // 92
    {"/synth/duallfo/skewA/reset", kGate},  // 93
    {"/synth/duallfo/modAmountA/set", kNumber},  // 94
    {"/synth/duallfo/modAmountA/reset", kGate},  // 95
    {"/synth/duallfo/controlB/set", kNumber},  // 96
    {"/synth/duallfo/controlB/reset", kGate},  // 97
    {"/synth/duallfo/skewB/set", kNumber},  // 98
    {"/synth/duallfo/skewB/reset", kGate},  // 99
    {"/synth/duallfo/modAmountB/set", kNumber},  // 100
    {"/synth/duallfo/modAmountB/reset", kGate},  // 101
    {"/synth/duallfo/controlMode/increment", kGate},  // 102
};

// Stops the build when a row is added or dropped without a decision about the address range. It
// checks the count only: two swapped rows still pass, yet exchange their addresses. A row inserted
// in the middle moves all later ones up by one. The three oscillators take 18 rows each, so
// frequency/coarse is at 10, 28 and 46, and the mixer starts at 54; a new oscillator row at 18
// would push the mixer to 55.
static_assert(std::size(kFixedTable) == 103);

}  // namespace

// The span refers to the constant array itself, not to a copy. The array has static storage
// duration, so the span and the path pointers in it stay valid for the whole run, with or without
// a VexelAddressSpace object. The index of an element in the span is its address.
std::span<const FixedPath> VexelAddressSpace::fixedTable() { return kFixedTable; }

// Fills space_ completely before the object can be used, so the const lookups never see a
// half-registered table. The caller owns `changes` and can announce the new addresses from it once
// construction is done.
VexelAddressSpace::VexelAddressSpace(std::vector<AddressSpaceChange>& changes) {
  // Must run front to back, because register_path is given no address: the first call stands for
  // address 0 and the last for 102. Sorting or filtering the rows here would break the match with
  // fixedTable().
  for (const FixedPath& row : kFixedTable) space_.register_path(row.path, row.capabilities, changes);
}

}  // namespace hzx::rc
