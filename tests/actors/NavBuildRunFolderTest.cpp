// The nav nets of the run folder's levels: every room built by each builder from its floors,
// with the run folder's own nav preferences, stands on those floors and pairs its portals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/Preferences.h"
#include "tests/support/InFolder.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

// ZEL_BINARY_DIR comes from the build as a macro; the levels are read from the "run" folder
// beneath it.
const fs::path kRunFolder = fs::path(ZEL_BINARY_DIR) / "run";

using testsupport::InFolder;

// Returns bare file names, which open only while the run folder is the current one. A missing
// folder gives an empty list, which the fixture turns into a skip.
std::vector<std::string> RunFolderLevels() {
    std::vector<std::string> levels;
    if (!fs::is_directory(kRunFolder))
        return levels;
    for (const auto& entry : fs::directory_iterator(kRunFolder)) {
        if (entry.path().extension() == ".lev" && entry.path().filename() != "default.lev")
            levels.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting keeps the first and last level the same from
    // run to run.
    std::sort(levels.begin(), levels.end());
    return levels;
}

// A room can have several floors above one another, so the point may match any height found at its
// x and y. Element 0 of the buffer holds the number of heights and the heights themselves start at
// 1.
bool OnFloor(const ZelRoom& geometry, const Vertex3& p) {
    float heights[RoomFloors::kHeightBufferSize];
    geometry.GetFloorHeights(p, heights);
    for (int k = 1; k <= static_cast<int>(heights[0]); ++k) {
        if (std::fabs(heights[k] - p.z) < 1e-3f)
            return true;
    }
    return false;
}

// Builds every room's net the way the level loader does, with the given builder and nav
// parameters.
void BuildNets(Level& level, bool edgeBuilder, const NavParameters& parameters) {
    // Rooms and links are numbered from 1, so both loops include the count.
    for (int r = 1; r <= level.GetRoomCount(); ++r) {
        Room& room = *level.GetRoom(r);
        ZelRoom& geometry = *room.GetZelRoom();
        // Floors the geometry already has are kept; they are built here only if it has none,
        // because the nodes are to stand on them.
        if (!geometry.HasFloorPolygons())
            geometry.BuildFloorPolygons(parameters.floorCos);
        NavNet& net = room.GetNavNet();
        net.SetParameters(parameters);
        // The spacing is worked out per room from its geometry, after the net has its parameters.
        net.SetSpacing(net.SpacingFor(geometry));
        for (int k = 1; k <= room.GetLinkCount(); ++k) {
            // A link slot can be null and is then passed over. Portal nodes go in before the
            // builder runs, so it starts from a net that already holds them.
            if (PortalLink* link = room.GetLink(k))
                net.PlacePortalNodes(*link, NavNet::kCostWeight, NavNet::kValueWeight, false);
        }
        if (edgeBuilder)
            net.BuildEdgeNodes();
        else
            net.BuildGridNodes();
    }
}

// Checks the finished nets of a whole level: nodes stand on a floor, have at least one link, keep
// the minimum distance from each other, and portal nodes are matched across rooms. The ASSERT
// inside leaves only this function, so the calling test still goes on to its next level.
void ExpectNetsOnFloorsAndPaired(const Level& level) {
    int paired = 0;
    for (int r = 1; r <= level.GetRoomCount(); ++r) {
        const Room& room = *level.GetRoom(r);
        SCOPED_TRACE(room.GetZelRoom()->GetFileName());
        const NavNet& net = room.GetNavNet();
        EXPECT_GT(net.Nodes().size(), 1u);
        for (const NavNode* node : net.Nodes()) {
            EXPECT_TRUE(OnFloor(*room.GetZelRoom(), node->GetPosition())) << node->GetPosition();
            EXPECT_GT(node->CountLinks(), 0) << node->GetPosition();
            // Two nodes too close to be linked would each be cut off from the other.
            for (const NavNode* other : net.Nodes()) {
                // Compares squared lengths, which avoids a square root for each pair; a distance
                // of exactly the minimum passes.
                EXPECT_TRUE(other == node ||
                            (other->GetPosition() - node->GetPosition()).LengthSquared() >=
                                NavNet::kMinLinkSquared)
                    << node->GetPosition() << " and " << other->GetPosition();
            }
        }
        for (const NavNode* node : net.PortalNodes()) {
            const auto* portal = static_cast<const PortalNavNode*>(node);
            // A portal without a far side leads to no other room, so its node needs no twin and is
            // not counted.
            if (portal->GetPortalLink()->GetFarLink() == nullptr)
                continue;
            ASSERT_NE(portal->GetTwin(), nullptr);
            // The pairing must be mutual: following the twin's twin leads back to this node.
            EXPECT_EQ(portal->GetTwin()->GetTwin(), portal);
            EXPECT_EQ(portal->GetTwinRoomID(), portal->GetPortalLink()->GetTargetRoomIndex());
            ++paired;
        }
    }
    // Every level joins its rooms through portals.
    EXPECT_GE(paired, 2 * (level.GetRoomCount() - 1));
}

class NavBuildRunFolderTest : public testing::Test {
protected:
    void SetUp() override {
        levels_ = RunFolderLevels();
        // A skip in SetUp keeps the test body from running, so the bodies can rely on levels_
        // having at least one entry.
        if (levels_.empty())
            GTEST_SKIP() << "no run folder at " << kRunFolder << " (build the content target)";
        // The nets are built with the run folder's nav preferences (NodeSpacing, FloorAngle).
        prefs_.Load((kRunFolder / "Preferences.ini").string());
    }

    std::vector<std::string> levels_;
    Preferences prefs_;
};

TEST_F(NavBuildRunFolderTest, GridBuilderCoversEveryRoomOfEveryLevel) {
    // Must outlive the loop, since the level names are relative to the run folder.
    InFolder in(kRunFolder);
    for (const std::string& name : levels_) {
        SCOPED_TRACE(name);
        std::ifstream file(name, std::ios::binary);
        Level level(file, nullptr, name);
        BuildNets(level, false, prefs_.Nav());
        ExpectNetsOnFloorsAndPaired(level);
    }
}

TEST_F(NavBuildRunFolderTest, EdgeBuilderCoversEveryRoomOfALevel) {
    InFolder in(kRunFolder);
    // Takes just the first and last level by name. With a single level in the folder both are the
    // same one, and it is checked twice.
    for (const std::string& name : {levels_.front(), levels_.back()}) {
        SCOPED_TRACE(name);
        std::ifstream file(name, std::ios::binary);
        Level level(file, nullptr, name);
        BuildNets(level, true, prefs_.Nav());
        ExpectNetsOnFloorsAndPaired(level);
    }
}

}  // namespace
