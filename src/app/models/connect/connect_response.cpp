/*
 * Defines JSON reading and writing for the connect request and answer through one slot table per
 * type, each naming key, member and how strictly the key is expected. Nested types have tables of
 * their own, so ConnectResponse takes in RabbitMQConfig and TerminalConfig as slots.
 */
#include "app/models/connect/connect_response.h"

#include "support/libs/json_record.h"

#define DALVI_RABBITMQ_CONFIG_SLOTS(X)                                                                   \
    X("user", user, Required) X("password", password, Required) X("vhost", vhost, Required)              \
    X("host", host, Required) X("port", port, Required)

#define DALVI_TERMINAL_CONFIG_DATA_SLOTS(X)                                                              \
    X("session_timeout_minutes", sessionTimeoutMinutes, Optional) X("settings_pin", settingsPin, Optional)

// ConnectResponse requires "config", but since "data" is optional here an empty object {} is
// enough for it.
#define DALVI_TERMINAL_CONFIG_SLOTS(X) X("data", data, Optional)

// RequiredList is used for raw Json arrays here and for a typed vector in ConnectData.
#define DALVI_CONNECT_RESPONSE_SLOTS(X)                                                                  \
    X("id", id, Required) X("number", number, Required) X("rabbit_mq_config", rabbitMqConfig, Required) \
    X("config", config, Required) X("attributes", attributes, RequiredList) X("tasks", tasks, RequiredList)

#define DALVI_ATTRIBUTE_SLOTS(X) X("key", key, Required) X("value", value, Required)

#define DALVI_CONNECT_DATA_SLOTS(X) X("attributes", attributes, RequiredList)

DALVI_JSON_RECORD(RabbitMQConfig, std::string, DALVI_RABBITMQ_CONFIG_SLOTS)
DALVI_JSON_RECORD(TerminalConfigData, std::string, DALVI_TERMINAL_CONFIG_DATA_SLOTS)
DALVI_JSON_RECORD(TerminalConfig, std::string, DALVI_TERMINAL_CONFIG_SLOTS)
DALVI_JSON_RECORD(ConnectResponse, std::string, DALVI_CONNECT_RESPONSE_SLOTS)
DALVI_JSON_RECORD(Attribute, std::string, DALVI_ATTRIBUTE_SLOTS)
DALVI_JSON_RECORD(ConnectData, std::string, DALVI_CONNECT_DATA_SLOTS)
