#pragma once
// Makes the doors that a level file names for the portals of its rooms. The actors' context
// implements it from the door descriptions.
#include <memory>
#include <string>

class PortalDoor;

class DoorMaker {
public:
    virtual ~DoorMaker() = default;

    // A closed door of the description with the reader's flag; null when the description is
    // no door. A description file that cannot be read throws ZelError.
    virtual std::unique_ptr<PortalDoor> MakeDoor(const std::string& descriptionName, int flag) = 0;
};
