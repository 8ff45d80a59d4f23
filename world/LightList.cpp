/*
 * Treats a group of lights as one light: printing, writing, set-up, lighting and export each pass
 * through the lights in the order they were appended. The union of their bounds, grown in Append,
 * lets Illuminate and GetContribution skip the whole group at once.
 */
#include "world/LightList.h"

#include "stream/BlockReader.h"
#include "world/Drawable.h"

// Delegating, so that the destructor frees the lights read so far when reading fails.
LightList::LightList(BlockReader& reader) : LightList() {
    // A null pointer from the reader ends the loop.
    while (Light* light =
               reader.ReadObjectAs<Light>("a light list holds a block that is not a light")) {
        Append(std::unique_ptr<Light>(light));
    }
}

LightList::~LightList() {
    for (Light* light : lights_) {
        delete light;
    }
}

void LightList::Append(std::unique_ptr<Light> light) {
    lights_.push_back(light.get());
    bounds_ |= *light->GetBounds();
    // Released only after push_back, so that a failed growth of the vector still frees the light.
    light.release();  // the list owns it now
}

void LightList::Print(std::ostream& out) const {
    out << "Light List:\n";
    for (const Light* light : lights_) {
        light->Print(out);
    }
}

void LightList::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockLightList, 1);
    for (const Light* light : lights_) {
        light->Write(out);
    }
    blockio::WriteEndMarker(out);
}

void LightList::Prepare(Renderer& renderer) const {
    for (const Light* light : lights_) {
        light->Prepare(renderer);
    }
}

void LightList::Illuminate(int time, Drawable& drawable) const {
    if (!bounds_.Overlaps(*drawable.GetBounds())) {
        return;
    }
    for (const Light* light : lights_) {
        light->Illuminate(time, drawable);
    }
}

Vertex3 LightList::GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                                   const Drawable* shadowCasters) const {
    Vertex3 sum;
    if (!bounds_.Contains(point)) {
        return sum;
    }
    for (const Light* light : lights_) {
        sum += light->GetContribution(time, point, normal, shadowCasters);
    }
    return sum;
}

int LightList::ExportParameters(LightParameters* out) const {
    int total = 0;
    for (const Light* light : lights_) {
        // `total` is also the write offset: after lights that return 1 and 2, the third writes at
        // out + 3. With a null `out` the records are only counted.
        total += light->ExportParameters(out != nullptr ? out + total : nullptr);
    }
    return total;
}
