#pragma once
// The pairing payload this display is paired with, kept in memory and in storage.
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/models/payload/payload_data.h"

class ServicePayloads {
public:
    static inline const QString keyPayload = QStringLiteral("ServicePayloads.keyPayload");

    // Loads the stored payload; a stored payload that no longer decodes fails.
    void init();
    void setData(const std::optional<RootPayload> &payload);
    void clear() { setData(std::nullopt); }
    const std::optional<RootPayload> &rootPayload() const { return _rootPayload; }

    // The payload given on the command line, when one was (start-up sets it; the debug viewer shows it).
    static std::optional<PayloadData> &startPayloadData();

private:
    std::optional<RootPayload> _rootPayload;
};
