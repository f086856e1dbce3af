#include "ui/home_view_model.h"

#include "app/services/service_payloads.h"
#include "support/di/service_registry.h"

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent) { refresh(); }

void HomeViewModel::refresh()
{
    const auto &payload = service<ServicePayloads>().rootPayload();
    _paired = payload.has_value();
    if (payload) {
        const auto &info = payload->payload.terminalInfo;
        _pairingText = QStringLiteral("Касса «%1», %2").arg(info.terminal.name, info.restaurant.name);
    } else {
        _pairingText = QStringLiteral("Дисплей не подключён к кассе");
    }
    _contextLines.clear();
    emit changed();
}
