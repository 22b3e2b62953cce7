#include "client_test_support.h"

#include "test_support.h"

#include <QtTest>

namespace veloria::test {

BackendConfig stackConfig(const QString &secretService)
{
    const StackInfo stack = readStack();
    BackendConfig config;
    config.url = QUrl(stack.url);
    config.anonKey = QString::fromLatin1(stack.anonKey);
    config.bibleUrl = QUrl(stack.bibleUrl);
    config.secretService = secretService.isEmpty() ? uniqueName(QStringLiteral("test-")) : secretService;
    config.requestTimeout = std::chrono::seconds(20);
    return config;
}

std::unique_ptr<BackendClient> newClient(const BackendConfig &config)
{
    auto client = std::make_unique<BackendClient>();
    await(client->initialize(config));
    return client;
}

} // namespace veloria::test
