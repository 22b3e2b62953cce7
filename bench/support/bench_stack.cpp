/*
 * Adopts a running stack or starts a throwaway one with the stack script under taskset, then reads
 * the server URL and anon key from the folder's client.json; ok() holds only when that URL has a
 * port. The destructor discards only a stack this object started.
 */
#include "bench_stack.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <sched.h>
#include <thread>

namespace {

const QString stackScript = QStringLiteral(VELORIA_SOURCE_DIR "/scripts/stack");

// Within the cores this process may already use (a run under taskset stays on them).
void moveToOtherCpus(const QStringList &serverCpus)
{
    // Keeps the cores this process may use that are not the server's: with four allowed cores and
    // server cores 0,1 it moves to 2 and 3; when none remain it stays where it is.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t others;
    CPU_ZERO(&others);
    int count = 0;
    for (int cpu = 0; cpu < int(std::thread::hardware_concurrency()); ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && !serverCpus.contains(QString::number(cpu))) {
            CPU_SET(cpu, &others);
            ++count;
        }
    }
    if (count)
        sched_setaffinity(0, sizeof others, &others);
}

} // namespace

BenchStack::BenchStack(const QString &existingDir, const QString &serverCpus) : dir(existingDir)
{
    own = dir.isEmpty();
    if (own) {
        dir = scratch.path() + "/stack";
        // As root the cluster runs as the postgres user, who must be able to enter the folder.
        QFile::setPermissions(scratch.path(), QFile::permissions(scratch.path()) | QFile::ExeOther);
        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start.start("taskset", {"-c", serverCpus, stackScript, "start", "--data", dir, "--port", "0"});
        if (!start.waitForFinished(120000) || start.exitCode() != 0) {
            std::fprintf(stderr, "bench: the stack did not start\n");
            return;
        }
        // Runs after the script has finished, so only this process moves; the server keeps the
        // cores taskset gave it.
        moveToOtherCpus(serverCpus.split(','));
    }
    QFile client(dir + "/client.json");
    if (!client.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench: no client.json in %s\n", qPrintable(dir));
        return;
    }
    // Unreadable JSON gives an empty object, hence an empty URL, so ok() reports false.
    const QJsonObject json = QJsonDocument::fromJson(client.readAll()).object();
    url = QUrl(json.value("url").toString());
    anon = json.value("anon_key").toString().toLatin1();
}

BenchStack::~BenchStack()
{
    if (own)
        QProcess::execute(stackScript, {"discard", "--data", dir});
}
