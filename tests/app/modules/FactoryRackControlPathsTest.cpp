// The factory rack's control-node tree against the remote control's fixed table: a controller mapped to a
// table row reaches its parameter only while the rack has a node at that path with an action of the row's
// kind, so renaming a module or a parameter, or turning a knob's action into a button's, must show here.
// The three video-source pickers (the video input's and the external connections' two) carry a node with an
// action that has no table row: those three are expected and named.
#include "app/modules/patch/VexelPatch.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/remote/VexelAddressSpace.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

enum class Kind { Number, Gate, Other };

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::Number: return "Number";
    case Kind::Gate: return "Gate";
    case Kind::Other: return "another kind";
    }
    return "?";
}

Kind kindOf(const std::shared_ptr<HZXRCAction>& action) {
    if (std::dynamic_pointer_cast<HZXRCActionNumber>(action)) return Kind::Number;
    if (std::dynamic_pointer_cast<HZXRCActionGate>(action)) return Kind::Gate;
    return Kind::Other;
}

// Every node with an action below `node`, by path.
void collectActionNodes(const HZXRCLegacyNodeAdapter::Ref& node, std::map<std::string, Kind>& found) {
    if (node->action()) found[node->addressPath().toStdString()] = kindOf(node->action());
    for (const auto& child : node->children()) collectActionNodes(child, found);
}

TEST(FactoryRackControlPaths, everyFixedTableRowHasANodeOfItsKindAndOnlyThePickersHaveNoRow) {
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return VexelPatch::make(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(16, 8));
    ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
    rack->newInitPatch();
    renderer->stop();
    ASSERT_TRUE(rack->workingPatchController());

    std::map<std::string, Kind> nodes;
    collectActionNodes(rack->controlNode(), nodes);

    std::set<std::string> rows;
    const auto table = hzx::rc::VexelAddressSpace::fixedTable();
    for (std::size_t address = 0; address < table.size(); ++address) {
        const hzx::rc::FixedPath& row = table[address];
        rows.insert(row.path);
        const Kind wanted = row.capabilities == 1 ? Kind::Number : Kind::Gate;
        const auto node = nodes.find(row.path);
        if (node == nodes.end()) {
            ADD_FAILURE() << "row " << address << " " << row.path << ": no node of the factory rack has this path, so a "
                          << "controller mapped to it moves nothing";
            continue;
        }
        EXPECT_EQ(nameOf(node->second), std::string(nameOf(wanted)))
            << "row " << address << " " << row.path << ": the node's action is not of the row's kind";
    }

    const std::set<std::string> pickers = {"/synth/externalConnections/selectedTypeInput1/increment",
                                           "/synth/externalConnections/selectedTypeInput2/increment",
                                           "/synth/videoIn/selectedType/increment"};
    std::set<std::string> withoutRow;
    for (const auto& [path, kind] : nodes) {
        if (!rows.count(path)) withoutRow.insert(path);
    }
    EXPECT_EQ(withoutRow, pickers) << "nodes with an action but no table row (a renamed parameter shows here and "
                                      "above), or a picker node gone";

    rack.reset();
    renderer.reset();
}

}  // namespace
