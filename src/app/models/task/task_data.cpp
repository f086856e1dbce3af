/*
 * Maps the subscribe request and its answer to and from JSON, each from its own slot table. The
 * request nests a typed payload, whereas the answer keeps payload and result as raw JSON.
 */
#include "app/models/task/task_data.h"

#include "support/libs/json_record.h"

#define DALVI_TASK_PAYLOAD_SLOTS(X)                                                                      \
    X("terminal_id", terminalId, Required) X("device_name", deviceName, Required)                        \
    X("component_key", componentKey, Required)

// Reading does not fall back on the member defaults in the header, since each key here is
// Required; they serve a request built in code.
#define DALVI_TASK_DATA_SLOTS(X)                                                                         \
    X("method", method, Required) X("relative_expiration", relativeExpiration, Required)                 \
    X("payload", payload, Required)

// "payload" is an object or none; "result" any value, null included, when present.
#define DALVI_TASK_RESPONSE_SLOTS(X)                                                                     \
    X("id", id, Required) X("terminal_id", terminalId, Required) X("component_key", componentKey, Required) \
    X("relative_expiration", relativeExpiration, Required) X("method", method, Required)                 \
    X("payload", payload, OptionalObject) X("status", status, Required) X("result", result, AnyValue)    \
    X("updated_at", updatedAt, Required) X("created_at", createdAt, Required)

// The path type must stay std::string to match the fromJson declarations.
DALVI_JSON_RECORD(TaskPayload, std::string, DALVI_TASK_PAYLOAD_SLOTS)
DALVI_JSON_RECORD(TaskData, std::string, DALVI_TASK_DATA_SLOTS)
DALVI_JSON_RECORD(TaskResponse, std::string, DALVI_TASK_RESPONSE_SLOTS)
