/*
 * Holds the values of one object snapshot and works out the position from the location at the
 * stored time, so repeated reads of one snapshot agree.
 */
#include "core/GameObjInfo.h"

GameObjInfo::GameObjInfo(int32_t time, float width, float height, const Location4D& location,
                         int32_t objectType, int32_t targetId)
    : m_time(time),
      m_width(width),
      m_height(height),
      m_location(location),
      m_objectType(objectType),
      m_targetId(targetId) {}

int32_t GameObjInfo::GetRoomID() const {
    return m_location.GetRoomID();
}

Vertex3 GameObjInfo::GetPosition() const {
    return m_location.GetPositionAt(m_time);
}

Vertex3 GameObjInfo::GetVelocity() const {
    return m_location.GetVelocity();
}
