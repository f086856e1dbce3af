/*
 * Maps the nested pairing payload to and from JSON. The root record holds the payload, which holds
 * the connection and the terminal info, which in turn holds terminal, group and restaurant; every
 * slot is Required.
 */
#include "app/models/payload/payload_data.h"

#include "support/libs/json_record.h"

// Shared by the terminal and the terminal group, so a key added here is demanded of both.
#define DALVI_ID_NAME_SLOTS(X) X("id", id, Required) X("name", name, Required)

#define DALVI_RESTAURANT_SLOTS(X)                                                                        \
    X("name", name, Required) X("company_name", companyName, Required) X("address", address, Required)

#define DALVI_CONNECTION_SLOTS(X) X("terminal_id", terminalId, Required) X("component_name", componentName, Required)

#define DALVI_TERMINAL_INFO_SLOTS(X)                                                                     \
    X("terminal", terminal, Required) X("terminal_group", terminalGroup, Required)                       \
    X("restaurant", restaurant, Required)

#define DALVI_PAYLOAD_DATA_SLOTS(X) X("connection", connection, Required) X("terminal_info", terminalInfo, Required)

#define DALVI_ROOT_PAYLOAD_SLOTS(X) X("seconds_left", secondsLeft, Required) X("payload", payload, Required)

// These records take their path as std::string, as their fromJson declarations do, unlike the
// context models with JsonPath.
DALVI_JSON_RECORD(IikoTerminal, std::string, DALVI_ID_NAME_SLOTS)
DALVI_JSON_RECORD(IikoTerminalGroup, std::string, DALVI_ID_NAME_SLOTS)
DALVI_JSON_RECORD(IikoRestaurant, std::string, DALVI_RESTAURANT_SLOTS)
DALVI_JSON_RECORD(Connection, std::string, DALVI_CONNECTION_SLOTS)
DALVI_JSON_RECORD(TerminalInfo, std::string, DALVI_TERMINAL_INFO_SLOTS)
DALVI_JSON_RECORD(PayloadData, std::string, DALVI_PAYLOAD_DATA_SLOTS)
DALVI_JSON_RECORD(RootPayload, std::string, DALVI_ROOT_PAYLOAD_SLOTS)
