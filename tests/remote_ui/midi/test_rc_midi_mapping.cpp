// MIDI mapping model: mappings read from the engine's own JSON and written back, input texts and equality,
// note names and note arithmetic, the editor's clamps, and the conversions between mappings and the
// editor's records.
#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiInputNTG.h"
#include "remote_ui/midi/QRVNRCMidiInputPB.h"
#include "remote_ui/midi/QRVNRCMidiMapping.h"
#include "remote_ui/midi/QRVNRCMidiMappingConversions.h"
#include "remote_ui/midi/QRVNRCMidiValues.h"
#include "remote_ui/rc/QRVNRCTransformGateToNumberSimple.h"
#include "remote_ui/rc/QRVNRCTransformNumberRange.h"
#include "remote_ui/rc/QRVNRCTransformNumberToGateThreshold.h"

#include "engine/remote/MappingJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using hzx::rc::InputHandler;
using hzx::rc::MappingAddressed;
using hzx::rc::Output;

// The mappings as the engine reports them: its own writer, parsed the way the bridge parses it.
std::vector<QRVNRCMidiMapping> fromEngine(const std::map<std::uint64_t, MappingAddressed>& added) {
    // Using the engine's own writer ties these tests to the real format. The map is ordered by id,
    // so the mappings come out in ascending id order whatever order they were added in.
    const auto json = nlohmann::json::parse(hzx::rc::json::writeMappingsAdded(added));
    std::vector<QRVNRCMidiMapping> mappings;
    for (const auto& element : json.at("mappings"))
        mappings.push_back(QRVNRCMidiMapping::fromDictionary(element));
    return mappings;
}

// None stands for an empty list and also for any combination not named here.
enum class Kind { Range, GateToNumberRange, Threshold, None };

Kind transformKinds(const QRVNRCMidiMapping& m) {
    // The typed null pointer only carries the type to test for and is never dereferenced.
    const auto is = [&](std::size_t i, auto* type) {
        return dynamic_cast<const std::remove_pointer_t<decltype(type)>*>(m.transforms[i].get()) != nullptr;
    };
    if (m.transforms.empty())
        return Kind::None;
    if (m.transforms.size() == 1 && is(0, (QRVNRCTransformNumberRange*)nullptr))
        return Kind::Range;
    if (m.transforms.size() == 1 && is(0, (QRVNRCTransformNumberToGateThreshold*)nullptr))
        return Kind::Threshold;
    // The size is checked first, so neither index can run past the end. The order counts too: gate
    // to number comes before the range.
    if (m.transforms.size() == 2 && is(0, (QRVNRCTransformGateToNumberSimple*)nullptr) && is(1, (QRVNRCTransformNumberRange*)nullptr))
        return Kind::GateToNumberRange;
    return Kind::None;
}

// The engine counts channels from 0 and the model from 1, so engine channel 15 reads as 16 and is
// written back as 15. Comparing the engine's record before and after covers the address, the input
// and the output in one step.
TEST(MidiMappingJson, theEnginesMappingsReadWithOneBasedChannelsAndWriteBackToWhatTheEngineReads) {
    struct Case {
        MappingAddressed mapping;
        std::uint8_t type;
        QString overlay, row;
        Kind transforms;
    };
    // The transforms depend on both ends. A controller or pitch bend driving a number needs only a
    // range, and a note driving a gate needs nothing. A note driving a number needs gate to number
    // and then a range, and a controller driving a gate needs a threshold. Note 61 is 5 * 12 + 1,
    // so C#5, and 127 is 10 * 12 + 7, so G10.
    const std::vector<std::pair<std::uint64_t, Case>> cases{
        {7, {{Output::number(InputHandler::controlChange(0, 74), 0.0, 1.0), 12}, 1, "1/74", "CC: 1/74", Kind::Range}},
        {8, {{Output::gate(InputHandler::noteToGate(15, 61)), 13}, 2, "16/C#5", "Note: 16/C#5", Kind::None}},
        {9, {{Output::number(InputHandler::pitchBend(1), 0.25, 0.75), 14}, 3, "PB/2", "Pitch Bend: 2", Kind::Range}},
        {10, {{Output::number(InputHandler::noteToGate(3, 127), 0.0, 0.5), 15}, 2, "4/G10", "Note: 4/G10", Kind::GateToNumberRange}},
        {11, {{Output::gate(InputHandler::controlChange(9, 0)), 102}, 1, "10/0", "CC: 10/0", Kind::Threshold}},
    };
    // The cases are listed by ascending id, the order in which this map is walked, so index i
    // means the same mapping in both lists below.
    std::map<std::uint64_t, MappingAddressed> added;
    for (const auto& [id, c] : cases)
        added[id] = c.mapping;
    const auto mappings = fromEngine(added);
    ASSERT_EQ(mappings.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [id, c] = cases[i];
        const auto& m = mappings[i];
        SCOPED_TRACE(c.row.toStdString());
        EXPECT_EQ(m.mappingId, id);
        EXPECT_EQ(m.address, c.mapping.address);
        ASSERT_TRUE(m.input);
        EXPECT_EQ(m.input->inputType(), c.type);
        EXPECT_EQ(m.input->overlayDescription(), c.overlay);
        EXPECT_EQ(m.input->shortDescription(), c.row);
        EXPECT_EQ(transformKinds(m), c.transforms);

        // Written back, the engine reads the same mapping (channel 0-based again).
        const auto read = hzx::rc::json::readMappingForAdding(m.intoDictionary().dump());
        // The reader returns either an error or an optional mapping, so both layers are checked
        // before the value is used.
        ASSERT_TRUE(std::holds_alternative<std::optional<MappingAddressed>>(read));
        const auto& back = std::get<std::optional<MappingAddressed>>(read);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.mapping);
    }
    // Index 2 is the mapping with id 9, the pitch bend, whose limits differ from 0 and 1 and so
    // cannot be mistaken for a full range.
    const auto range = std::dynamic_pointer_cast<const QRVNRCTransformNumberRange>(mappings[2].transforms[0]);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->minValue(), 0.25);
    EXPECT_EQ(range->maxValue(), 0.75);
    EXPECT_EQ(mappings[0].intoDictionary()["input_handler"]["ControlChange"]["channel"], 0);
}

TEST(MidiMappingJson, largeMappingIdsSurviveTheRoundTrip) {
    // This is 2^64 - 2. It is far above 2^53, up to which a double holds every integer, and it
    // does not fit a signed 64-bit integer either.
    const std::uint64_t big = std::numeric_limits<std::uint64_t>::max() - 1;
    const auto mappings = fromEngine({{big, {Output::number(InputHandler::controlChange(0, 1), 0, 1), 1}}});
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0].mappingId, big) << "ids are u64; a double would round them";
    EXPECT_EQ(mappings[0].intoDictionary()["mapping_id"].get<std::uint64_t>(), big);
}

// Odd input gives defaults or the nearest limit and never an exception. A missing or unknown input
// handler leaves the input null, while a known one with missing or mistyped values still produces
// an input.
TEST(MidiMappingJson, readingNeverFailsAndClampsInsteadOfWrapping) {
    struct Case {
        const char* json;
        bool hasInput;
        std::uint8_t channel, number;
        std::size_t transforms;
    };
    // Channels gain 1 on reading and are then clamped to 1 to 16: 15 gives 16, 16 would give 17
    // and stays at 16, and -3 gives -2 and becomes 1. In 8 bits 255 + 1 would wrap to 0, so the
    // sum has to be wider. Of the five transforms in one list only the two with known tags are
    // kept, and a `transforms` value that is not an array counts as empty.
    const Case cases[] = {
        {R"({})", false, 0, 0, 0},
        {R"({"input_handler":{"Aftertouch":{"channel":1}}})", false, 0, 0, 0},
        {R"({"input_handler":{"ControlChange":{}}})", true, 1, 0, 0},                        // missing keys read as 0
        {R"({"input_handler":{"ControlChange":{"channel":15,"controller":127}}})", true, 16, 127, 0},
        {R"({"input_handler":{"ControlChange":{"channel":16,"controller":128}}})", true, 16, 127, 0},
        {R"({"input_handler":{"ControlChange":{"channel":255,"controller":256}}})", true, 16, 127, 0},  // not 0 and 0
        {R"({"input_handler":{"ControlChange":{"channel":-3,"controller":-1}}})", true, 1, 0, 0},
        {R"({"input_handler":{"NoteToGate":{"channel":300,"note":1000}}})", true, 16, 127, 0},
        {R"({"input_handler":{"ControlChange":{"channel":"x","controller":null}}})", true, 1, 0, 0},
        {R"({"transforms":[{"tag":"NumberRange"},{"tag":"Curve"},{"tag":"GateToNumberSimple"},{"x":1},7]})", false, 0, 0, 2},
        {R"({"transforms":{"tag":"NumberRange"}})", false, 0, 0, 0},
        {R"([1,2])", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto m = QRVNRCMidiMapping::fromDictionary(nlohmann::json::parse(c.json));
        // No case names an id or an address, so both must read as 0.
        EXPECT_EQ(m.mappingId, 0u);
        EXPECT_EQ(m.address, 0);
        EXPECT_EQ(m.input != nullptr, c.hasInput);
        EXPECT_EQ(m.transforms.size(), c.transforms);
        // The table's channel and number are compared only when an input was read; in the rows
        // without one they are fillers.
        if (const auto* cc = dynamic_cast<const QRVNRCMidiInputCC*>(m.input.get())) {
            EXPECT_EQ(cc->channel(), c.channel);
            EXPECT_EQ(cc->controller(), c.number);
        } else if (const auto* ntg = dynamic_cast<const QRVNRCMidiInputNTG*>(m.input.get())) {
            EXPECT_EQ(ntg->channel(), c.channel);
            EXPECT_EQ(ntg->note(), c.number);
        }
    }
    const auto kept = QRVNRCMidiMapping::fromDictionary(nlohmann::json::parse(
        R"({"transforms":[{"tag":"NumberToGateThreshold"},{"tag":"Other"},{"tag":"NumberRange","min_value":0.5,"max_value":1}]})"));
    ASSERT_EQ(kept.transforms.size(), 2u) << "an unknown tag is dropped, its neighbours keep their order";
    EXPECT_TRUE(dynamic_cast<const QRVNRCTransformNumberToGateThreshold*>(kept.transforms[0].get()));
    EXPECT_TRUE(dynamic_cast<const QRVNRCTransformNumberRange*>(kept.transforms[1].get()));
    // In 16 bits 70000 would wrap to 4464, another valid address, so the value is clamped to the
    // highest one instead.
    EXPECT_EQ(QRVNRCMidiMapping::fromDictionary(nlohmann::json::parse(R"({"address":70000})")).address, 65535);
}

// Writing a mapping with no input still gives a document, and it is the engine's reader that turns
// it down. It answers with an error and not with an empty optional.
TEST(MidiMappingJson, aMappingWithoutInputWritesAnInputTheEngineRefuses) {
    QRVNRCMidiMapping m;
    m.address = 3;
    const auto read = hzx::rc::json::readMappingForAdding(m.intoDictionary().dump());
    EXPECT_TRUE(std::holds_alternative<hzx::rc::json::ReadError>(read));
}

// A CC and a note may both hold channel 1 and number 74, so the kind has to be compared along with
// the numbers. Pitch bend has only a channel.
TEST(MidiInputs, equalityIsKindChannelAndControllerOrNote) {
    const QRVNRCMidiInputCC cc(1, 74);
    const QRVNRCMidiInputNTG note(1, 74);
    const QRVNRCMidiInputPB pb(1);
    struct Case {
        const QRVNRCMidiInputHandler* a;
        std::shared_ptr<QRVNRCMidiInputHandler> b;
        bool equal;
    };
    const Case cases[] = {
        {&cc, std::make_shared<QRVNRCMidiInputCC>(1, 74), true},
        {&cc, std::make_shared<QRVNRCMidiInputCC>(2, 74), false},
        {&cc, std::make_shared<QRVNRCMidiInputCC>(1, 75), false},
        {&cc, std::make_shared<QRVNRCMidiInputNTG>(1, 74), false},
        {&cc, std::make_shared<QRVNRCMidiInputPB>(1), false},
        {&note, std::make_shared<QRVNRCMidiInputNTG>(1, 74), true},
        {&note, std::make_shared<QRVNRCMidiInputNTG>(1, 73), false},
        {&pb, std::make_shared<QRVNRCMidiInputPB>(1), true},
        {&pb, std::make_shared<QRVNRCMidiInputPB>(2), false},
        {&pb, std::make_shared<QRVNRCMidiInputCC>(1, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->isEqualToInput(c.b.get()), c.equal) << c.a->shortDescription().toStdString() << " vs "
                                                           << c.b->shortDescription().toStdString();
        // Each pair is asked both ways, so an input that ignores the other's kind would show up
        // from one side at least.
        EXPECT_EQ(c.b->isEqualToInput(c.a), c.equal) << "equality is symmetric";
    }
    // A null input compares as different and must not be dereferenced.
    EXPECT_FALSE(cc.isEqualToInput(nullptr));
}

// The octave is the note divided by 12 and the index is the remainder: 61 gives octave 5 and index
// 1, C#5. Values above 127 are first brought down to 127, so 128 and 255 both read as G10.
TEST(MidiNotes, namesAndArithmetic) {
    EXPECT_EQ(QRVNRCMidiInputNTG::orderedNoteStrings(),
              (QStringList{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}));
    struct Case {
        std::uint8_t note;
        const char* name;
        std::uint8_t index, octave;
    };
    const Case cases[] = {{0, "C0", 0, 0}, {11, "B0", 11, 0}, {12, "C1", 0, 1}, {60, "C5", 0, 5},
                          {61, "C#5", 1, 5}, {127, "G10", 7, 10}, {128, "G10", 7, 10}, {255, "G10", 7, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.note));
        EXPECT_EQ(QRVNRCMidiInputNTG::stringForNoteNumber(c.note), QString(c.name));
        EXPECT_EQ(QRVNRCMidiNoteIndexFromNoteNumber(c.note), c.index);
        EXPECT_EQ(QRVNRCMidiOctaveFromNoteNumber(c.note), c.octave);
    }
    // 7 + 10 * 12 is exactly 127, the highest note reached without clamping.
    EXPECT_EQ(QRVNRCMidiNoteNumberFromComponents(7, 10), 127);
    EXPECT_EQ(QRVNRCMidiNoteNumberFromComponents(11, 10), 127) << "135 is written as 127";
    EXPECT_EQ(QRVNRCMidiNoteNumberFromComponents(255, 255), 127) << "summed without 8-bit overflow";
    EXPECT_EQ(QRVNRCMidiNoteNumberFromComponents(1, 5), 61);
}

TEST(MidiValues, clamps) {
    EXPECT_EQ(QRVNRCMidiClampChannel(0), 1);
    EXPECT_EQ(QRVNRCMidiClampChannel(17), 16);
    EXPECT_EQ(QRVNRCMidiClampChannel(-1000), 1);
    EXPECT_EQ(QRVNRCMidiClampChannel(9), 9);
    EXPECT_EQ(QRVNRCMidiClampCC(-5), 0);
    EXPECT_EQ(QRVNRCMidiClampCC(200), 127);
    // The argument must stay 64 bits wide up to the clamp. Cut to 32 bits this value would become
    // -1 and end as 0 and not 127.
    EXPECT_EQ(QRVNRCMidiClampCC(std::numeric_limits<std::int64_t>::max()), 127);
    EXPECT_EQ(QRVNRCMidiClampPercent(150), 100);
    EXPECT_EQ(QRVNRCMidiClampPercent(-1), 0);
    // NaN fails every ordered comparison, so comparing with the limits alone would not catch it,
    // and it needs an answer of its own.
    EXPECT_EQ(QRVNRCMidiClampPercent(std::nan("")), 0);
    // Percents inside the range keep their fraction; the clamp does not round.
    EXPECT_EQ(QRVNRCMidiClampPercent(42.5), 42.5);
}

TEST(MidiEditRecords, updatesBecomeMappings) {
    // Every update carries channel 3, controller 20, index 11 and octave 10. The type alone
    // decides which of these end up in the mapping.
    auto update = [](std::uint8_t type, std::optional<QRVNRCMidiEditViewModelTransforms> transforms) {
        QRVNRCMidiEditViewUpdate u = QRVNRCMidiEditViewUpdate::defaultUpdate();
        u.address = 9;
        u.input = {type, 3, 20, 11, 10};
        u.transforms = transforms;
        return u;
    };
    // The first value selects the source transform: 1 puts gate to number in front and 2 makes a
    // threshold, while 0 adds nothing. The optional range is held separately and follows the
    // source transform.
    const QRVNRCMidiEditViewModelTransforms gateToNumberWithRange{1, QRVNRCMidiEditViewModelTransformDest{0.1, 0.9}};
    const QRVNRCMidiEditViewModelTransforms thresholdOnly{2, std::nullopt};

    EXPECT_FALSE(QRVNRCMidiMappingFromEditViewUpdate(update(0, gateToNumberWithRange))) << "type 0 makes no mapping";
    // An unknown type gives no mapping, just like type 0, so callers must check the result before
    // using it.
    EXPECT_FALSE(QRVNRCMidiMappingFromEditViewUpdate(update(9, std::nullopt)));

    const auto note = QRVNRCMidiMappingFromEditViewUpdate(update(2, gateToNumberWithRange));
    ASSERT_TRUE(note);
    // The update has no mapping id to pass on, so the new mapping carries 0.
    EXPECT_EQ(note->mappingId, 0u);
    EXPECT_EQ(note->address, 9);
    EXPECT_EQ(note->input->shortDescription(), QString("Note: 3/G10")) << "index 11, octave 10 written as 127";
    EXPECT_EQ(transformKinds(*note), Kind::GateToNumberRange);

    const auto cc = QRVNRCMidiMappingFromEditViewUpdate(update(1, thresholdOnly));
    ASSERT_TRUE(cc);
    EXPECT_EQ(cc->input->shortDescription(), QString("CC: 3/20"));
    ASSERT_EQ(transformKinds(*cc), Kind::Threshold);
    // The editor's record says only that there is a threshold, not its value, so the conversion
    // supplies 0.5.
    EXPECT_EQ(std::dynamic_pointer_cast<const QRVNRCTransformNumberToGateThreshold>(cc->transforms[0])->threshold(), 0.5);

    const auto pb = QRVNRCMidiMappingFromEditViewUpdate(update(3, std::nullopt));
    ASSERT_TRUE(pb);
    EXPECT_EQ(pb->input->shortDescription(), QString("Pitch Bend: 3"));
    EXPECT_TRUE(pb->transforms.empty());
}

TEST(MidiEditRecords, mappingsBecomeEditorRecords) {
    // A null mapping is allowed and gives the default records, so an address without a mapping
    // needs no separate check by the caller.
    EXPECT_EQ(QRVNRCMidiEditViewModelInputFromMapping(nullptr), QRVNRCMidiEditViewModelInput::defaultViewModel());
    EXPECT_EQ(QRVNRCMidiEditViewModelTransformFromMapping(nullptr), QRVNRCMidiEditViewModelTransforms::defaultViewModel());

    const auto mappings = fromEngine({
        {1, {Output::gate(InputHandler::noteToGate(4, 127)), 1}},
        {2, {Output::number(InputHandler::controlChange(2, 74), 0.2, 0.8), 2}},
        {3, {Output::number(InputHandler::noteToGate(0, 60), 0.0, 1.0), 3}},
        {4, {Output::gate(InputHandler::pitchBend(6)), 4}},
    });
    ASSERT_EQ(mappings.size(), 4u);
    struct Case {
        QRVNRCMidiEditViewModelInput input;
        QRVNRCMidiEditViewModelTransforms transforms;
    };
    // Fields that do not belong to the input's kind stay 0: the CC has no note index or octave,
    // and the notes have no controller. Engine channel 4 becomes 5. Note 127 splits into index 7
    // and octave 10, and note 60 into index 0 and octave 5.
    const Case expected[] = {
        {{2, 5, 0, 7, 10}, {0, std::nullopt}},
        {{1, 3, 74, 0, 0}, {0, QRVNRCMidiEditViewModelTransformDest{0.2, 0.8}}},
        {{2, 1, 0, 0, 5}, {1, QRVNRCMidiEditViewModelTransformDest{0.0, 1.0}}},
        {{3, 7, 0, 0, 0}, {2, std::nullopt}},
    };
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QRVNRCMidiEditViewModelInputFromMapping(&mappings[i]), expected[i].input);
        EXPECT_EQ(QRVNRCMidiEditViewModelTransformFromMapping(&mappings[i]), expected[i].transforms);
    }

    // Editor record back to a mapping: the note comes back as it was.
    QRVNRCMidiEditViewUpdate u;
    // Only the input is filled in, because only the input is compared. Index 7 and octave 10 give
    // 7 + 120 = 127 again, so splitting a valid note and joining it loses nothing.
    u.input = QRVNRCMidiEditViewModelInputFromMapping(&mappings[0]);
    const auto back = QRVNRCMidiMappingFromEditViewUpdate(u);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->input->isEqualToInput(mappings[0].input.get()));
}

} // namespace
