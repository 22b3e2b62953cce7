#include "client_test_support.h"

#include <QtTest>

namespace veloria::test {

BackendConfig stackConfig(const QString &secretService)
{
    const QString dir = qEnvironmentVariable("VELORIA_STACK_DIR");
    if (dir.isEmpty())
        qFatal("VELORIA_STACK_DIR is not set: run this test through ctest");
    BackendConfig config = BackendConfig::fromStackFile(dir + QStringLiteral("/client.json"));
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
