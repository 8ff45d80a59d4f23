#pragma once
// A command to the recorder (block type 18), posted on the real-time queue by the record keys
// and typed commands: 1 start recording, 3 stop recording, 4 play "record.rrf", 5 end marker.
#include <cstdint>

#include "stream/Event.h"

class RecordCommandEvent : public Event {
public:
    enum Command : int32_t { kStart = 1, kStop = 3, kPlay = 4, kEndMarker = 5 };

    explicit RecordCommandEvent(int32_t command) : command_(command) {}
    // Stream constructor: the due time, then the command.
    explicit RecordCommandEvent(BlockReader& reader);

    void Write(std::ostream& out) const override;
    int GetType() const override { return kType; }
    void Execute() override;

    int32_t GetCommand() const { return command_; }

    static constexpr int kType = 18;

private:
    void StartRecording(int32_t gameTime);
    void StopRecording(int32_t gameTime);
    void PlayRecording(int32_t gameTime);

    int32_t command_;
};
