#pragma once
// The contents of one room file (block type 10): geometry, lights, camera, textures, portals,
// lightmaps and anchors. Several rooms of a level may share one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "world/Drawable.h"
#include "world/MarkerSlot.h"
#include "world/RoomFloors.h"

class BlockReader;
class DrawableList;
class Light;
class LightList;
class LightmapList;
class Portal;
class TextureList;
class ZelAnchor;
class ZelCamera;

class ZelRoom : public Drawable {
public:
    // Reads the parts of a room block of version 1 to 3 (a higher version reads as 3). A bad
    // part throws ZelError "Bad Zel file (...)" after freeing what was read.
    ZelRoom(BlockReader& reader, int version);
    // A room built in code; takes every part. Null lightmap or anchor lists become empty ones.
    ZelRoom(std::unique_ptr<Drawable> objects, std::unique_ptr<LightList> lights,
            std::unique_ptr<ZelCamera> camera, std::unique_ptr<TextureList> textures,
            std::unique_ptr<DrawableList> portals, std::unique_ptr<LightmapList> lightmaps,
            std::unique_ptr<DrawableList> anchors);
    ZelRoom(const ZelRoom&) = delete;
    ZelRoom& operator=(const ZelRoom&) = delete;
    ~ZelRoom() override;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockZelRoom; }

    void ApplyLight(int time, const Light& light) override;
    // The object list, then the room file's own markers.
    void Draw(Renderer& renderer) override;
    void DrawShadowMapPass(Renderer& renderer) override;
    void DrawLightmapPass(Renderer& renderer) override;
    void ResolveTextures(const TextureList&) override {}
    void ResolveLightmaps(const LightmapList&) override {}
    int GetTriangleCount() const override;
    int GetVertexCount() const override;
    int ExportTriangles(int& vertexBase, ExportedTriangle* out, int& counter) const override;
    int ExportVertices(Vertex3* out) const override;
    void ClearLightmaps() override;

    // --- Parts --------------------------------------------------------------------------------
    Drawable* GetObjectList() const { return objects_.get(); }
    LightList* GetLightList() const { return lights_.get(); }
    ZelCamera* GetCamera() const { return camera_.get(); }
    TextureList* GetTextureList() const { return textures_.get(); }
    DrawableList* GetPortalList() const { return portals_.get(); }
    LightmapList* GetLightmapList() const { return lightmaps_.get(); }
    DrawableList* GetAnchorList() const { return anchors_.get(); }
    // --- Floors: walkable regions built at level load (ZelRoom_Floors.cpp) -------------------
    const RoomFloors& Floors() const { return floors_; }
    bool HasFloorPolygons() const { return !floors_.IsEmpty(); }
    // The floors of the walkable faces, those whose normal z exceeds `floorCosine`.
    void BuildFloorPolygons(float floorCosine);
    // Takes floors read back from the room file's floor file (FloorFile) in place of building.
    void AdoptFloorPolygons(std::vector<std::unique_ptr<FloorPolygon>> polygons);
    // Marks every outline edge of the floors with a link marker.
    void ShowFloors();
    // heights: RoomFloors::kHeightBufferSize floats (a count, then up to 50 heights).
    void GetFloorHeights(const Vertex3& point, float* heights) const;
    bool FloorPathClear(const Vertex3& from, const Vertex3& to, float climbLimit,
                        float gapLimit) const;
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    // The digest of the data the room was read from (DigestBytes); 0 for a room built in code.
    // A room read from data that its reader's keeper keeps alive (Level's room files) keeps
    // the data until the digest is first asked for (where a stamp of a derived file is checked).
    // Safe from any thread.
    uint64_t GetFileDigest() const;

    // --- Services of the level ----------------------------------------------------------------
    // The highest portal id; 0 without portals.
    int GetPortalCount() const;
    Portal* FindPortal(int id) const;
    ZelAnchor* FindAnchor(int id) const;

    // The level whose events may touch this room (LevelLifetime); kWholeRun for rooms that live
    // for the run.
    void SetOwnerSerial(uint64_t serial) { ownerSerial_ = serial; }
    uint64_t GetOwnerSerial() const { return ownerSerial_; }

    // Corner colours of the object and portal lists from the room's lights. The shadow maps,
    // which need the textures and the renderer, are built on the game thread: at once when
    // called there, else through a posted event.
    void ComputeLighting(Renderer& renderer);
    // Textures and lightmaps: loaded at once on the game thread, else posted as an event.
    void RequestTextureLoad(Renderer& renderer);
    // Loads textures and lightmaps and resolves the triangles' references; once. Game thread.
    void LoadTextures(Renderer& renderer);
    bool TexturesLoaded() const { return texturesLoaded_; }
    // Builds and uploads the shadow maps of the object list. Game thread.
    void BuildShadowMapsNow(Renderer& renderer);

    // --- Display markers ----------------------------------------------------------------------
    // A small tetrahedron standing on its base centred on the position; no slot means the room
    // file's own markers.
    void AddMarker(const Vertex3& position, const Vertex3& colour, float size,
                   MarkerSlot* slot = nullptr);
    // A strip of the given width between two points; nothing for equal points.
    void AddLinkMarker(const Vertex3& from, const Vertex3& to, const Vertex3& colour, float width,
                       MarkerSlot* slot = nullptr);
    MarkerSlot& Markers() { return markers_; }

    // True when the calling thread may use the renderer now.
    static bool OnRenderThread(const Renderer& renderer);

private:
    void ReadParts(BlockReader& reader, int version);
    void MakePortals(BlockReader& reader);
    bool HasLights() const;

    std::unique_ptr<Drawable> objects_;
    std::unique_ptr<LightList> lights_;
    std::unique_ptr<TextureList> textures_;
    std::unique_ptr<ZelCamera> camera_;
    std::unique_ptr<DrawableList> portals_;
    MarkerSlot markers_;
    RoomFloors floors_;
    std::unique_ptr<DrawableList> anchors_;
    std::string fileName_;
    std::unique_ptr<LightmapList> lightmaps_;
    uint64_t ownerSerial_ = 0;
    mutable uint64_t fileDigest_ = 0;
    // The data the digest is still to be taken of, and what keeps it alive; under digestLock_.
    mutable std::span<const unsigned char> digestSource_;
    mutable std::shared_ptr<const void> digestKeeper_;
    mutable std::mutex digestLock_;
    std::atomic<bool> texturesLoaded_{false};
};
