#include "ui/ViewFromObject.h"

#include "actors/ViewCamera.h"

ViewCamera* ViewFromObject(Game&, WorldObject*, Room*, int) {
    return nullptr;
}
