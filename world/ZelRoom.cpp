/*
 * Builds a room from a block stream or from ready parts, then lights, draws, searches and writes
 * it. Reading checks each part's category or type before casting, and lists that an older version
 * lacks become empty ones, so later methods use them without null tests. Lighting sets base
 * colours on objects and portals and may go on to shadow maps, which need the textures loaded
 * first. Texture work runs at once on the game thread and is posted as an event from elsewhere.
 * Marker meshes stay outside the object tree.
 */
#include "world/ZelRoom.h"

#include <cmath>

#include "core/ZelError.h"
#include "render/RenderHost.h"
#include "render/Renderer.h"
#include "render/WorldPrefs.h"
#include "stream/BlockReader.h"
#include "stream/ByteDigest.h"
#include "world/DoorMesh.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TextureLoadEvent.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"

namespace {

// Portal ids of a room file lie in 0..kMaxPortalId.
constexpr int kMaxPortalId = 4096;

// The next block of a room, checked by category (or by type when `type` is not 0).
std::unique_ptr<BlockObject> ReadPart(BlockReader& reader, int category, int type,
                                      const char* error) {
    // A type of 0 selects the category test; otherwise the type alone decides and the category is
    // ignored. A null block fails either way.
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    if (!block || (type != 0 ? block->GetType() != type : block->GetCategory() != category)) {
        throw ZelError(error);
    }
    return block;
}

template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<BlockObject> block) {
    // The cast is unchecked, so the caller must have established the type or category first, as
    // ReadPart does.
    return std::unique_ptr<T>(static_cast<T*>(block.release()));
}

}  // namespace

ZelRoom::ZelRoom(BlockReader& reader, int version) {
    // With a keeper the bytes can outlive the reader, so the digest waits for the first
    // GetFileDigest; without one it is taken now, while they are at hand.
    if (reader.DataKeeper() != nullptr) {
        digestSource_ = reader.Bytes();
        digestKeeper_ = reader.DataKeeper();
    } else {
        fileDigest_ = DigestBytes(reader.Bytes());
    }
    ReadParts(reader, version);
}

uint64_t ZelRoom::GetFileDigest() const {
    const std::lock_guard<std::mutex> hold(digestLock_);
    // The keeper doubles as the mark of a digest still owed. The lock is held throughout, so a
    // second caller waits and then gets the stored value.
    if (digestKeeper_ != nullptr) {
        fileDigest_ = DigestBytes(digestSource_);
        // Dropped before the keeper, so it never refers to bytes that have been released.
        digestSource_ = {};
        digestKeeper_.reset();
    }
    return fileDigest_;
}

ZelRoom::ZelRoom(std::unique_ptr<Drawable> objects, std::unique_ptr<LightList> lights,
                 std::unique_ptr<ZelCamera> camera, std::unique_ptr<TextureList> textures,
                 std::unique_ptr<DrawableList> portals, std::unique_ptr<LightmapList> lightmaps,
                 std::unique_ptr<DrawableList> anchors)
    : objects_(std::move(objects)),
      lights_(std::move(lights)),
      textures_(std::move(textures)),
      camera_(std::move(camera)),
      portals_(std::move(portals)),
      anchors_(std::move(anchors)),
      lightmaps_(std::move(lightmaps)) {
    // Null lists become empty ones because the other methods dereference them untested. The camera
    // gets no default, and Write needs one.
    if (!lightmaps_)
        lightmaps_ = std::make_unique<LightmapList>();
    if (!anchors_)
        anchors_ = std::make_unique<DrawableList>();
    if (!portals_)
        portals_ = std::make_unique<DrawableList>();
    if (!lights_)
        lights_ = std::make_unique<LightList>();
    if (!textures_)
        textures_ = std::make_unique<TextureList>();
    if (!objects_)
        objects_ = std::make_unique<DrawableList>();
    bounds_ = *objects_->GetBounds();
}

ZelRoom::~ZelRoom() = default;

void ZelRoom::ReadParts(BlockReader& reader, int version) {
    // The order of reads is the file format and must match Write. A version 2 file, for example,
    // supplies lightmaps but gets an empty anchor list.
    objects_ = Downcast<Drawable>(
        ReadPart(reader, kCategoryDrawable, 0, "Bad Zel file (missing object list)."));
    bounds_ = *objects_->GetBounds();

    std::unique_ptr<BlockObject> lights =
        ReadPart(reader, kCategoryLight, 0, "Bad Zel file (missing light list).");
    if (lights->GetType() == kBlockLightList) {
        lights_ = Downcast<LightList>(std::move(lights));
    } else {
        // A single light stands for a list of one.
        lights_ = std::make_unique<LightList>();
        lights_->Append(Downcast<Light>(std::move(lights)));
    }

    camera_ = Downcast<ZelCamera>(ReadPart(reader, 0, kBlockZelCamera, "Bad Zel file (no camera)"));
    textures_ =
        Downcast<TextureList>(ReadPart(reader, 0, kBlockTextureList, "Bad Zel file (no textures)"));

    std::unique_ptr<BlockObject> portals =
        ReadPart(reader, kCategoryDrawable, 0, "Bad Zel file (missing portal list).");
    if (portals->GetType() == kBlockDrawableList) {
        portals_ = Downcast<DrawableList>(std::move(portals));
    } else {
        portals_ = std::make_unique<DrawableList>();
        portals_->Append(Downcast<Drawable>(std::move(portals)));
    }
    // Needs portals_ to be a list already, which is why a single block was wrapped above.
    MakePortals(reader);

    if (version >= 2) {
        lightmaps_ = Downcast<LightmapList>(
            ReadPart(reader, 0, kBlockLightmapList, "Bad Zel file (missing lightmap list)."));
    } else {
        lightmaps_ = std::make_unique<LightmapList>();
    }
    if (version >= 3) {
        anchors_ = Downcast<DrawableList>(
            ReadPart(reader, 0, kBlockDrawableList, "Bad Zel file (missing anchor list)."));
    } else {
        anchors_ = std::make_unique<DrawableList>();
    }
}

void ZelRoom::MakePortals(BlockReader& reader) {
    // The whole list is scanned before any child is judged, since a portal may follow a door mesh;
    // a mixture of the two fails the read.
    bool hasPortal = false;
    for (const Drawable* child : portals_->Children()) {
        hasPortal = hasPortal || child->GetType() == kBlockPortal;
    }
    const int wanted = hasPortal ? kBlockPortal : kBlockDoorMesh;
    for (const Drawable* child : portals_->Children()) {
        if (child->GetType() != wanted) {
            reader.Fail("a portal list holds a block that is neither a portal nor a door mesh");
        }
    }
    if (hasPortal) {
        // Rooms keep a link slot for every id up to the highest.
        for (const Drawable* child : portals_->Children()) {
            const int id = static_cast<const Portal*>(child)->GetId();
            if (id < 0 || id > kMaxPortalId) {
                reader.Fail("portal id " + std::to_string(id) + " out of range");
            }
        }
        return;
    }
    // Door meshes carry no ids here, so three of them become portals 1, 2 and 3 in list order. The
    // old list must live until the loop ends, as each portal is built from its door mesh.
    auto made = std::make_unique<DrawableList>();
    int id = 1;
    for (const Drawable* child : portals_->Children()) {
        made->Append(std::make_unique<Portal>(*static_cast<const DoorMesh*>(child), id++));
    }
    portals_ = std::move(made);
}

void ZelRoom::Print(std::ostream& out) const {
    out << "Zel Room: \n"
        << static_cast<const void*>(objects_.get()) << static_cast<const void*>(lights_.get())
        << static_cast<const void*>(camera_.get()) << "\n"
        << static_cast<const void*>(textures_.get());
}

void ZelRoom::Write(std::ostream& out) const {
    // Always version 3, whatever was read, so the lightmap and anchor lists are written even when
    // empty.
    blockio::WriteHeader(out, kBlockZelRoom, 3);
    objects_->Write(out);
    lights_->Write(out);
    camera_->Write(out);
    textures_->Write(out);
    portals_->Write(out);
    lightmaps_->Write(out);
    anchors_->Write(out);
}

void ZelRoom::ApplyLight(int time, const Light& light) {
    objects_->ApplyLight(time, light);
}

void ZelRoom::Draw(Renderer& renderer) {
    objects_->Draw(renderer);
    // Markers are drawn in this pass only; the shadow map and lightmap passes leave them out.
    markers_.Draw(renderer);
}

void ZelRoom::DrawShadowMapPass(Renderer& renderer) {
    objects_->DrawShadowMapPass(renderer);
}

void ZelRoom::DrawLightmapPass(Renderer& renderer) {
    renderer.SetBlendMode(2);
    renderer.SetColor(Vertex3(1, 1, 1));
    objects_->DrawLightmapPass(renderer);
    renderer.SetBlendMode(0);
}

// The counts and exports cover the objects alone, not portals, anchors or markers.
int ZelRoom::GetTriangleCount() const {
    return objects_->GetTriangleCount();
}
int ZelRoom::GetVertexCount() const {
    return objects_->GetVertexCount();
}

int ZelRoom::ExportTriangles(int& vertexBase, ExportedTriangle* out, int& counter) const {
    return objects_->ExportTriangles(vertexBase, out, counter);
}

int ZelRoom::ExportVertices(Vertex3* out) const {
    return objects_->ExportVertices(out);
}

void ZelRoom::ClearLightmaps() {
    objects_->ClearLightmaps();
    lightmaps_->Clear();
}

int ZelRoom::GetPortalCount() const {
    // The result is the highest id, not the number of portals: ids 2 and 5 give 5, and an empty
    // list gives 0.
    int highest = 0;
    for (const Drawable* child : portals_->Children()) {
        if (child->GetType() == kBlockPortal) {
            highest = std::max(highest, static_cast<const Portal*>(child)->GetId());
        }
    }
    return highest;
}

// The first match wins if ids repeat. The list keeps ownership, and null means no such portal.
Portal* ZelRoom::FindPortal(int id) const {
    for (Drawable* child : portals_->Children()) {
        if (child->GetType() == kBlockPortal && static_cast<Portal*>(child)->GetId() == id) {
            return static_cast<Portal*>(child);
        }
    }
    return nullptr;
}

ZelAnchor* ZelRoom::FindAnchor(int id) const {
    for (Drawable* child : anchors_->Children()) {
        if (child->GetType() == kBlockZelAnchor && static_cast<ZelAnchor*>(child)->GetId() == id) {
            return static_cast<ZelAnchor*>(child);
        }
    }
    return nullptr;
}

bool ZelRoom::OnRenderThread(const Renderer& renderer) {
    const RenderHost* host = renderer.GetHost();
    // A renderer without a host counts as being on the right thread, so its work is done directly.
    return host == nullptr || host->OnGameThread();
}

bool ZelRoom::HasLights() const {
    return lights_->Size() > 0;
}

void ZelRoom::ComputeLighting(Renderer& renderer) {
    const Preferences& prefs = PrefsOf(renderer);
    // Without lights everything is set to plain white, and the return also skips the shadow maps.
    if (!HasLights() || prefs.Flag(kPrefNoLights)) {
        objects_->SetBaseColour(Vertex3(1, 1, 1));
        portals_->SetBaseColour(Vertex3(1, 1, 1));
        return;
    }
    // Starting from black clears the colours of an earlier run before the lights are applied.
    objects_->SetBaseColour(Vertex3(0, 0, 0));
    portals_->SetBaseColour(Vertex3(0, 0, 0));
    // The host's frame time: the renderer's own belongs to the game thread.
    RenderHost* host = renderer.GetHost();
    const int time = host != nullptr ? host->Clock().GetFrameTime() : renderer.GetFrameTime();
    lights_->Illuminate(time, *objects_);
    lights_->Illuminate(time, *portals_);
    if (prefs.Flag(kPrefShadowMaps)) {
        if (OnRenderThread(renderer)) {
            BuildShadowMapsNow(renderer);
        } else {
            TextureLoadEvent::Post(this, renderer, true);
        }
    }
}

void ZelRoom::RequestTextureLoad(Renderer& renderer) {
    if (OnRenderThread(renderer)) {
        LoadTextures(renderer);
    } else {
        TextureLoadEvent::Post(this, renderer, false);
    }
}

void ZelRoom::LoadTextures(Renderer& renderer) {
    // Later calls do nothing. The flag is set last, so a load cut short by an exception can be
    // tried again.
    if (texturesLoaded_) {
        return;
    }
    textures_->Load(renderer);
    // Each resolve follows the load or upload of its own list, since the objects look up their
    // entries there.
    objects_->ResolveTextures(*textures_);
    lightmaps_->Upload(renderer);
    objects_->ResolveLightmaps(*lightmaps_);
    texturesLoaded_ = true;
}

void ZelRoom::BuildShadowMapsNow(Renderer& renderer) {
    // The maps take their sizes from the textures, so these come first.
    LoadTextures(renderer);
    objects_->BuildShadowMaps(renderer.GetFrameTime(), *this, renderer);
}

void ZelRoom::AddMarker(const Vertex3& p, const Vertex3& colour, float s, MarkerSlot* slot) {
    auto mesh = std::make_unique<TriMesh>(4, 0, 3);
    auto& v = mesh->Vertices();
    // A tetrahedron with all edges of length s, its base centred on p: for s = 2 the apex is about
    // 1.633 above p and the base corners about 1.155 from it.
    v[0] = p + Vertex3(0, 0, 0.81649658f * s);
    v[1] = p + Vertex3(0.5f * s, -0.288675134f * s, 0);
    v[2] = p + Vertex3(0, 0.57735027f * s, 0);
    v[3] = p + Vertex3(-0.5f * s, -0.288675134f * s, 0);
    // Only the three sloping faces are made, each counter-clockwise seen from outside; the base
    // stays open.
    const int32_t faces[3][3] = {{0, 3, 1}, {0, 1, 2}, {0, 2, 3}};
    const int32_t none[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        mesh->Triangles()[static_cast<std::size_t>(i)] = Triangle(faces[i], none, -1, colour);
    }
    mesh->RecomputeBounds();
    mesh->ComputeNormals();
    // ComputeLighting never reaches markers, so their base colour is settled here.
    mesh->SetBaseColour(Vertex3(1, 1, 1));
    (slot != nullptr ? *slot : markers_).Add(std::move(mesh));
}

void ZelRoom::AddLinkMarker(const Vertex3& a, const Vertex3& b, const Vertex3& colour, float w,
                            MarkerSlot* slot) {
    // Equal points give no direction to lay a strip along.
    if (a == b) {
        return;
    }
    auto mesh = std::make_unique<TriMesh>(4, 0, 2);
    auto& v = mesh->Vertices();
    // A vertical link has no horizontal heading, and r below would be a zero divisor. The sign of
    // h follows the direction, so the strip faces +x whether b is above or below a.
    if (a.x == b.x && a.y == b.y) {
        const float h = b.z < a.z ? -0.5f * w : 0.5f * w;
        v[0] = b + Vertex3(w, h, 0);
        v[1] = b + Vertex3(w, -h, 0);
        v[2] = a + Vertex3(w, -h, 0);
        v[3] = a + Vertex3(w, h, 0);
    } else {
        const Vertex3 n = (b - a).Normalize();
        const float r = std::sqrt(n.x * n.x + n.y * n.y);
        const float c = n.x / r;
        const float s = n.y / r;
        // A unit vector at right angles to n, tilted towards +z; q is a horizontal half unit
        // across the link.
        const Vertex3 up(-n.z * c, -n.z * s, r);
        const Vertex3 q(-0.5f * s, 0.5f * c, 0);
        // The strip is w wide and raised w from the line. With a at the origin, b = (10, 0, 0) and
        // w = 2, sideA is (0, 1, 2) and sideB is (0, -1, 2).
        const Vertex3 sideA = (up + q) * w;
        const Vertex3 sideB = (up - q) * w;
        v[0] = b + sideB;
        v[1] = b + sideA;
        v[2] = a + sideA;
        v[3] = a + sideB;
    }
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so the
    // strip has one facing.
    const int32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const int32_t none[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        mesh->Triangles()[static_cast<std::size_t>(i)] = Triangle(faces[i], none, -1, colour);
    }
    mesh->RecomputeBounds();
    mesh->ComputeNormals();
    mesh->SetBaseColour(Vertex3(1, 1, 1));
    (slot != nullptr ? *slot : markers_).Add(std::move(mesh));
}
