/*
 * Holds two HTTP clients for one base URL: the requests go out through _client, while _retryClient
 * is passed to its token refresh interceptor.
 */
#pragma once
// The terminals service: registration ("connect") and tasks.
#include <memory>
#include <qcoro/qcorotask.h>

#include "app/models/connect/connect_response.h"
#include "app/models/task/task_data.h"
#include "support/libs/rest/http_client.h"

class TerminalsRestClient {
public:
    explicit TerminalsRestClient(const QString &baseUrl, HttpTimeouts timeouts = {});
    QCoro::Task<ConnectResponse> sendConnect(QString componentKey, ConnectData connectData, QString terminalId);
    // sync none drops the query parameter.
    QCoro::Task<TaskResponse> sendTask(QString componentName, TaskData taskData, std::optional<bool> sync, QString terminalId);
    HttpClient &client() { return *_client; }
    HttpClient &retryClient() { return *_retryClient; }

private:
    // Shared ownership, because the setup of _client copies this pointer for its refresh
    // interceptor.
    std::shared_ptr<HttpClient> _retryClient;
    std::shared_ptr<HttpClient> _client;
};
