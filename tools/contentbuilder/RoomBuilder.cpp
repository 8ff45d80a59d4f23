/*
 * Turns one planned room into a ZelRoom: a box whose faces are grids of small textured cells.
 * Build first looks up the surfaces, which settles the room's texture list, then makes one mesh
 * each for the floor, the ceiling, every wall and every block. Openings become holes in the walls:
 * grid lines are laid along their sides and top, so that testing a cell's centre is enough to
 * leave it out or give it the trim. The same hole measures the portal that fills it. Lights,
 * camera and anchors come from the plan, or else from defaults worked out from the room's size and
 * blocks.
 */
#include "tools/contentbuilder/RoomBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Matrix.h"
#include "tools/contentbuilder/MeshBuilder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "world/DrawableList.h"
#include "world/Light.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

const Vertex3 kUp(0, 0, 1);
const Vertex3 kWhite(1, 1, 1);
// Lengths closer than this count as equal, so that rounding in the position of an edge leaves no
// sliver of a cell beside it.
constexpr float kEps = 1e-3f;

// The textures one room uses, in the order of its texture list.
class RoomTextures {
public:
    RoomTextures(const TextureCatalogue& catalogue, const RoomPlan& room)
        : catalogue_(catalogue), room_(room) {}

    // Index in the room's list and world units per repeat of the named texture.
    int Index(const std::string& name, float* repeat) {
        const TexturePlan* plan = catalogue_.Find(name);
        if (plan == nullptr) {
            throw SourceError(room_.place.file, room_.place.line,
                              "room '" + room_.name + "' uses the unknown texture '" + name + "'");
        }
        *repeat = plan->repeat;
        // Names are compared as the list spells them, so two catalogue names with the same list
        // name share one index, while each keeps its own repeat.
        const std::string listName = plan->ListName();
        const auto it = std::find(names_.begin(), names_.end(), listName);
        if (it != names_.end()) {
            return static_cast<int>(it - names_.begin());
        }
        names_.push_back(listName);
        return static_cast<int>(names_.size()) - 1;
    }

    // Gives the list away, so it has to come after the last call of Index: an index handed out
    // later would no longer fit the names taken.
    std::vector<std::string> TakeNames() { return std::move(names_); }

private:
    const TextureCatalogue& catalogue_;
    const RoomPlan& room_;
    std::vector<std::string> names_;
};

// What a face needs for its texture coordinates: a position divided by repeat. With a repeat of 8,
// a cell that starts 4 units along the face starts at 0.5.
struct Surface {
    int texture;
    float repeat;
};

// Cell edges from lo to hi: the given edges inside the range, and more so that no cell is
// longer than kCell.
std::vector<float> CellEdges(float lo, float hi, std::vector<float> edges) {
    edges.push_back(lo);
    edges.push_back(hi);
    std::vector<float> inside;
    for (float e : edges) {
        if (e >= lo - kEps && e <= hi + kEps) {
            // An edge a hair outside the range is pulled onto its end. One farther out is dropped,
            // such as the trim line beside a doorway that starts at the very corner of a wall.
            inside.push_back(std::clamp(e, lo, hi));
        }
    }
    std::sort(inside.begin(), inside.end());
    std::vector<float> result;
    for (float e : inside) {
        // Of edges closer together than kEps the first stays, which also removes duplicates, such
        // as an outline that lies on the end of the range.
        if (!result.empty() && e - result.back() < kEps) {
            continue;
        }
        if (!result.empty()) {
            const float gap = e - result.back();
            // Taking kEps off keeps a gap that rounding has made slightly longer than a whole
            // number of cells from getting one part more. A range from 0 to 10 has ceil(2.499) = 3
            // parts and the edges 0, 3.33, 6.67 and 10.
            const int parts = static_cast<int>(std::ceil(gap / RoomBuilder::kCell - kEps));
            const float start = result.back();
            for (int k = 1; k < parts; ++k) {
                result.push_back(start + gap * static_cast<float>(k) / static_cast<float>(parts));
            }
        }
        result.push_back(e);
    }
    return result;
}

// A hole in a vertical face, in the face's own coordinates (a along it, z up).
struct Hole {
    float a0, a1;
    float z0, z1;
};

// A vertical face from p0 along the horizontal unit d for `length`, from zLow to zHigh; its
// normal is up x d. Cells inside a hole are left out, cells in the frame around a hole take
// the trim surface.
void AddVerticalFace(MeshBuilder& mesh, const Vertex3& p0, const Vertex3& d, float length,
                     float zLow, float zHigh, const std::vector<Hole>& holes,
                     const Surface& surface, const Surface& trim) {
    const float t = LevelLayout::kTrim;
    std::vector<float> aEdges;
    std::vector<float> zEdges;
    for (const Hole& h : holes) {
        aEdges.insert(aEdges.end(), {h.a0 - t, h.a0, h.a1, h.a1 + t});
        // Only the top gets edges: a hole is taken to start at the lower end of the face, where
        // there is a cell edge already.
        zEdges.insert(zEdges.end(), {h.z1, h.z1 + t});
    }
    const std::vector<float> as = CellEdges(0, length, aEdges);
    const std::vector<float> zs = CellEdges(zLow, zHigh, zEdges);
    for (std::size_t i = 0; i + 1 < as.size(); ++i) {
        for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
            // The borders of holes and frames are cell edges, so the centre lies clearly to one
            // side of them, where a corner would lie on the border itself and be at the mercy of
            // rounding.
            const float ac = (as[i] + as[i + 1]) / 2;
            const float zc = (zs[j] + zs[j + 1]) / 2;
            const Surface* use = &surface;
            bool hole = false;
            for (const Hole& h : holes) {
                // A cell inside any hole is left out, even if it also lies in the frame of
                // another. The frame runs up both sides of a hole and across its top, with none
                // below.
                if (ac > h.a0 && ac < h.a1 && zc > h.z0 && zc < h.z1) {
                    hole = true;
                } else if (ac > h.a0 - t && ac < h.a1 + t && zc > h.z0 && zc < h.z1 + t) {
                    use = &trim;
                }
            }
            if (hole) {
                continue;
            }
            const float da = as[i + 1] - as[i];
            const float dz = zs[j + 1] - zs[j];
            // Texture coordinates come from the place on the face, not in the cell, so that the
            // pattern runs on unbroken from cell to cell. The second one falls as z rises and is
            // counted from height 0, which keeps walls and blocks level with each other.
            const float r = use->repeat;
            // u runs up the face and v along it, so that u x v = up x d.
            mesh.AddQuad(p0 + d * as[i] + kUp * zs[j], kUp * dz, d * da, use->texture, as[i] / r,
                         -zs[j] / r, 0, -dz / r, da / r, 0);
        }
    }
}

// A horizontal face over [x0,x1] x [y0,y1] at height z, facing up or down, leaving out the
// cells inside the given footprints.
void AddHorizontalFace(MeshBuilder& mesh, float x0, float y0, float x1, float y1, float z,
                       bool facingUp, const std::vector<const BlockPlan*>& cutouts,
                       const Surface& surface) {
    std::vector<float> xEdges;
    std::vector<float> yEdges;
    for (const BlockPlan* b : cutouts) {
        xEdges.insert(xEdges.end(), {b->x0, b->x1});
        yEdges.insert(yEdges.end(), {b->y0, b->y1});
    }
    const std::vector<float> xs = CellEdges(x0, x1, xEdges);
    const std::vector<float> ys = CellEdges(y0, y1, yEdges);
    const float r = surface.repeat;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const float xc = (xs[i] + xs[i + 1]) / 2;
            const float yc = (ys[j] + ys[j + 1]) / 2;
            // Block outlines are cell edges here, so a cell with its centre inside one is covered
            // by the block as a whole.
            const bool cut = std::any_of(cutouts.begin(), cutouts.end(), [&](const BlockPlan* b) {
                return xc > b->x0 && xc < b->x1 && yc > b->y0 && yc < b->y1;
            });
            if (cut) {
                continue;
            }
            const float dx = xs[i + 1] - xs[i];
            const float dy = ys[j + 1] - ys[j];
            const Vertex3 origin(xs[i], ys[j], z);
            // The order of the two side vectors sets which way the face looks: x cross y points
            // up, y cross x points down. The texture steps change places with them, so that x
            // stays the first coordinate and y the second.
            if (facingUp) {
                mesh.AddQuad(origin, {dx, 0, 0}, {0, dy, 0}, surface.texture, xs[i] / r, ys[j] / r,
                             dx / r, 0, 0, dy / r);
            } else {
                mesh.AddQuad(origin, {0, dy, 0}, {dx, 0, 0}, surface.texture, xs[i] / r, ys[j] / r,
                             0, dy / r, dx / r, 0);
            }
        }
    }
}

// The walls of the room, counter-clockwise seen from above, so that up x along points inside.
struct WallFrame {
    WallSide side;
    // Lies at height 0, because AddVerticalFace adds the heights itself; a z given here would be
    // counted twice.
    Vertex3 start;
    Vertex3 along;
    float length;
};

std::vector<WallFrame> Walls(const RoomPlan& room) {
    const Vertex3& lo = room.min;
    const Vertex3& hi = room.max;
    const float w = hi.x - lo.x;
    const float h = hi.y - lo.y;
    return {{WallSide::kSouth, {lo.x, lo.y, 0}, {1, 0, 0}, w},
            {WallSide::kEast, {hi.x, lo.y, 0}, {0, 1, 0}, h},
            {WallSide::kNorth, {hi.x, hi.y, 0}, {-1, 0, 0}, w},
            {WallSide::kWest, {lo.x, hi.y, 0}, {0, -1, 0}, h}};
}

// Where an opening lies along its wall, in the wall's own coordinate.
Hole HoleOf(const WallFrame& wall, const Opening& opening) {
    const bool xAxis = wall.side == WallSide::kSouth || wall.side == WallSide::kNorth;
    // The north and west walls run against their world axis, so low and high change places there.
    // On a north wall starting at x = 20, an opening from 4 to 8 measures 16 and 12 and gives the
    // hole 12 to 16.
    const auto along = [&](float world) {
        const Vertex3 p = xAxis ? Vertex3(world, wall.start.y, 0) : Vertex3(wall.start.x, world, 0);
        return (p - wall.start).Dot(wall.along);
    };
    const float a = along(opening.low);
    const float b = along(opening.high);
    return {std::min(a, b), std::max(a, b), opening.bottom, opening.top};
}

void AddBlock(MeshBuilder& mesh, const RoomPlan& room, const BlockPlan& block,
              const Surface& surface) {
    const float z0 = room.min.z;
    // A height of zero or less makes a pillar that reaches the ceiling. It gets no top face, and
    // Build cuts its footprint out of the ceiling.
    const float z1 = block.height > 0 ? z0 + block.height : room.max.z;
    // Clockwise seen from above, so that up x along points out of the block.
    const Vertex3 corners[4] = {{block.x0, block.y0, 0},
                                {block.x0, block.y1, 0},
                                {block.x1, block.y1, 0},
                                {block.x1, block.y0, 0}};
    for (int i = 0; i < 4; ++i) {
        const Vertex3 edge = corners[(i + 1) % 4] - corners[i];
        // The footprint must have some extent both ways, since each edge is divided by its length
        // to get the unit direction.
        const float length = edge.Length();
        AddVerticalFace(mesh, corners[i], edge / length, length, z0, z1, {}, surface, surface);
    }
    if (block.height > 0) {
        AddHorizontalFace(mesh, block.x0, block.y0, block.x1, block.y1, z1, true, {}, surface);
    }
}

// Lights in the plan replace the default lamps altogether, while an ambient light is appended
// first in either case.
std::unique_ptr<LightList> Lights(const RoomPlan& room) {
    auto lights = std::make_unique<LightList>();
    const Vertex3 ambient = room.hasAmbient ? room.ambient : Vertex3(0.3f, 0.3f, 0.32f);
    lights->Append(std::make_unique<AmbientLight>(ambient));
    for (const LightPlan& light : room.lights) {
        if (light.kind == LightPlan::kSun) {
            lights->Append(std::make_unique<DirLight>(light.colour, light.vector));
        } else {
            lights->Append(std::make_unique<OmniLight>(
                light.colour, Attenuation{light.nearDistance, light.farDistance, 0.0f},
                light.vector));
        }
    }
    if (!room.lights.empty()) {
        return lights;
    }
    // No lights given: a few lamps under the ceiling, one per 36 units or so each way.
    const float w = room.max.x - room.min.x;
    const float h = room.max.y - room.min.y;
    // A room 80 by 30 gets 3 by 1 lamps, at 13.3, 40 and 66.7 along its length. Beyond 108 units
    // the count stays at 3 and the lamps stand farther apart, so reach is worked out from their
    // spacing: here 1.6 * 30 plus the height of the room.
    const int nx = std::clamp(static_cast<int>(std::ceil(w / 36.0f)), 1, 3);
    const int ny = std::clamp(static_cast<int>(std::ceil(h / 36.0f)), 1, 3);
    const float reach = 1.6f * std::max(w / static_cast<float>(nx), h / static_cast<float>(ny)) +
                        (room.max.z - room.min.z);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const Vertex3 at(
                room.min.x + w * (static_cast<float>(i) + 0.5f) / static_cast<float>(nx),
                room.min.y + h * (static_cast<float>(j) + 0.5f) / static_cast<float>(ny),
                room.max.z - 1.0f);
            lights->Append(std::make_unique<OmniLight>(Vertex3(0.75f, 0.72f, 0.65f),
                                                       Attenuation{6.0f, reach, 0.0f}, at));
        }
    }
    return lights;
}

// True for a point at least margin away from the walls and from the footprint of every block,
// however low the block is. A point at exactly that distance passes.
bool FreeSpot(const RoomPlan& room, float x, float y, float margin) {
    if (x < room.min.x + margin || x > room.max.x - margin || y < room.min.y + margin ||
        y > room.max.y - margin) {
        return false;
    }
    return std::none_of(room.blocks.begin(), room.blocks.end(), [&](const BlockPlan& b) {
        return x > b.x0 - margin && x < b.x1 + margin && y > b.y0 - margin && y < b.y1 + margin;
    });
}

// The camera's placement: it looks along `facing` (its -z axis) with z up.
Matrix CameraPlacement(float x, float y, float z, const Vertex3& facing) {
    // The axes are right, up and backwards. They are perpendicular and of unit length only while
    // facing is a level unit vector.
    return Matrix(facing.Cross(kUp), kUp, facing * -1.0f, Vertex3(x, y, z));
}

std::unique_ptr<ZelCamera> Camera(const RoomPlan& room) {
    const float z = room.min.z + RoomBuilder::kCameraHeight;
    // A camera given in the plan is placed as it stands, without a test for free space.
    if (room.hasCamera) {
        return std::make_unique<ZelCamera>(
            ZelCamera::kSimpleCam,
            CameraPlacement(room.cameraX, room.cameraY, z, room.cameraFacing));
    }
    const float cx = (room.min.x + room.max.x) / 2;
    const float cy = (room.min.y + room.max.y) / 2;
    // Tried in this order: by the south wall looking north, in the middle, by the west wall
    // looking east, by the north wall looking south. The first with 1.5 units clear around it is
    // taken.
    const struct {
        float x, y;
        Vertex3 facing;
    } candidates[] = {{cx, room.min.y + 3, {0, 1, 0}},
                      {cx, cy, {0, 1, 0}},
                      {room.min.x + 3, cy, {1, 0, 0}},
                      {cx, room.max.y - 3, {0, -1, 0}}};
    for (const auto& c : candidates) {
        if (FreeSpot(room, c.x, c.y, 1.5f)) {
            return std::make_unique<ZelCamera>(ZelCamera::kSimpleCam,
                                               CameraPlacement(c.x, c.y, z, c.facing));
        }
    }
    throw SourceError(room.place.file, room.place.line,
                      "room '" + room.name + "' has no free spot for its camera; give it one");
}

// A small upright triangle centred on the spot whose normal is the facing direction: the
// anchor's frame then has its y axis against the facing, so objects placed there face it.
std::unique_ptr<ZelAnchor> Anchor(int id, const Vertex3& at, const Vertex3& facing) {
    const Vertex3 right = facing.Cross(kUp);
    auto mesh = std::make_unique<TriMesh>(3, 0, 1);
    // The corners lie one unit from the spot, the lower two 0.866 (the sine of 60 degrees) to
    // either side. Their order makes the computed normal come out as facing; swapping two would
    // turn the anchor round.
    mesh->Vertices() = {at + kUp, at - kUp * 0.5f + right * 0.866f,
                        at - kUp * 0.5f - right * 0.866f};
    const int32_t corners[3] = {0, 1, 2};
    mesh->Triangles()[0] = Triangle(corners, corners, -1, kWhite);
    mesh->ComputeNormals();
    mesh->RecomputeBounds();
    return std::make_unique<ZelAnchor>(std::move(mesh), id);
}

std::unique_ptr<DrawableList> Anchors(const RoomPlan& room) {
    auto anchors = std::make_unique<DrawableList>();
    const float z = room.min.z;
    if (!room.anchors.empty()) {
        for (const AnchorPlan& a : room.anchors) {
            anchors->Append(Anchor(a.id, Vertex3(a.x, a.y, z), a.facing));
        }
        return anchors;
    }
    // None given: up to nine free spots on a grid over the room, facing its middle.
    const float cx = (room.min.x + room.max.x) / 2;
    const float cy = (room.min.y + room.max.y) / 2;
    // Ids are given in the order in which free spots are found, so the middle comes first. In a
    // large empty room, ids 1 to 5 fill the row through the middle and 6 to 9 go to the row a
    // quarter of the way up y. A blocked spot uses up no id.
    const float fractions[] = {0.5f, 0.25f, 0.75f, 0.125f, 0.875f};
    int id = 1;
    for (float fy : fractions) {
        for (float fx : fractions) {
            const float x = room.min.x + (room.max.x - room.min.x) * fx;
            const float y = room.min.y + (room.max.y - room.min.y) * fy;
            if (id > 9 || !FreeSpot(room, x, y, 2.0f)) {
                continue;
            }
            Vertex3 facing(cx - x, cy - y, 0);
            // The spot in the middle of the room has a zero vector to the middle, which can't be
            // normalised, so it faces north instead.
            facing = facing.Length() < kEps ? Vertex3(0, 1, 0) : facing.Normalize();
            anchors->Append(Anchor(id++, Vertex3(x, y, z), facing));
        }
    }
    if (id == 1) {
        throw SourceError(room.place.file, room.place.line,
                          "room '" + room.name + "' has no free spot for anchors; give it some");
    }
    return anchors;
}

}  // namespace

std::unique_ptr<ZelRoom> RoomBuilder::Build(const RoomPlan& room, const RoomLayout& layout) const {
    RoomTextures textures(textures_, room);
    const auto surface = [&](const std::string& name) {
        Surface s{};
        s.texture = textures.Index(name, &s.repeat);
        return s;
    };
    // The order of these calls is the order of the room's texture list, where a name used before
    // keeps its first index.
    const Surface floor = surface(room.textures.floor);
    const Surface ceiling = surface(room.textures.ceiling);
    const Surface walls = surface(room.textures.walls);
    const Surface trim = surface(room.textures.trim);

    auto objects = std::make_unique<DrawableList>();
    std::vector<const BlockPlan*> allBlocks;
    std::vector<const BlockPlan*> pillars;
    for (const BlockPlan& b : room.blocks) {
        // Every block hides the floor below it, but only a pillar touches the ceiling, so the two
        // faces get different cutouts.
        allBlocks.push_back(&b);
        if (b.height <= 0) {
            pillars.push_back(&b);
        }
    }
    MeshBuilder floorMesh;
    AddHorizontalFace(floorMesh, room.min.x, room.min.y, room.max.x, room.max.y, room.min.z, true,
                      allBlocks, floor);
    objects->Append(floorMesh.Finish());
    MeshBuilder ceilingMesh;
    AddHorizontalFace(ceilingMesh, room.min.x, room.min.y, room.max.x, room.max.y, room.max.z,
                      false, pillars, ceiling);
    objects->Append(ceilingMesh.Finish());

    auto portals = std::make_unique<DrawableList>();
    // Portals turn up wall by wall but are appended in the order of their ids, so each waits in
    // slot id - 1. This needs the layout to number its openings from 1 to their count without a
    // gap or repeat; a gap would put a null portal into the list.
    std::vector<std::unique_ptr<Portal>> portalsById(layout.openings.size());
    for (const WallFrame& wall : Walls(room)) {
        std::vector<Hole> holes;
        for (const Opening& opening : layout.openings) {
            if (opening.side != wall.side) {
                continue;
            }
            const Hole hole = HoleOf(wall, opening);
            holes.push_back(hole);
            // The portal fills the hole; its normal, like the wall's, points into the room.
            MeshBuilder portalMesh;
            portalMesh.AddQuad(wall.start + wall.along * hole.a0 + kUp * hole.z0,
                               kUp * (hole.z1 - hole.z0), wall.along * (hole.a1 - hole.a0), -1, 0,
                               0, 0, 0, 0, 0);
            portalsById[static_cast<std::size_t>(opening.portalId - 1)] =
                std::make_unique<Portal>(portalMesh.Finish(), opening.portalId);
        }
        MeshBuilder wallMesh;
        AddVerticalFace(wallMesh, wall.start, wall.along, wall.length, room.min.z, room.max.z,
                        holes, walls, trim);
        objects->Append(wallMesh.Finish());
    }
    for (auto& portal : portalsById) {
        portals->Append(std::move(portal));
    }
    if (!room.blocks.empty()) {
        // Looked up only when there are blocks, so that a room without any neither lists this
        // texture nor fails for lack of it.
        const Surface blocks = surface(room.textures.blocks);
        for (const BlockPlan& b : room.blocks) {
            MeshBuilder blockMesh;
            AddBlock(blockMesh, room, b, blocks);
            objects->Append(blockMesh.Finish());
        }
    }
    return std::make_unique<ZelRoom>(std::move(objects), Lights(room), Camera(room),
                                     std::make_unique<TextureList>(textures.TakeNames()),
                                     std::move(portals), std::make_unique<LightmapList>(),
                                     Anchors(room));
}
