// SPDX-FileCopyrightText: 2026 Quibly developers
// SPDX-License-Identifier: MIT
#include "database.h"
#include "recognizer.h"
#include "service.h"

#include "recognition/modelreader.h"
#include "recognition/tesseractrecognizer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Turns SIGTERM and SIGINT into a clean quit of the event loop.
bool installSignalHandlers(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "quibly-service: %s\n", qPrintable(message));
}

QString freshKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QStringLiteral("qsk_")
        + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

int runKeys(const QStringList &args, const QString &location)
{
    const QString usage
        = QStringLiteral("usage: quibly-service [--data DIR | --database URL] keys create NAME | keys list | keys "
                         "revoke NAME");
    if (args.size() < 2) {
        fail(usage);
        return 2;
    }
    QString error;
    auto db = Database::open(location, &error);
    if (!db) {
        fail(error);
        return 1;
    }
    try {
        const QString &command = args[1];
        if (command == u"list" && args.size() == 2) {
            for (const UserRecord &user : db->users()) {
                std::printf("%s\tcreated %s\t%s\n", qPrintable(user.name),
                            qPrintable(QDateTime::fromMSecsSinceEpoch(user.createdAt, Qt::UTC).toString(Qt::ISODate)),
                            user.revokedAt ? "revoked" : "active");
            }
            return 0;
        }
        if (args.size() != 3 || args[2].trimmed().isEmpty() || args[2].size() > 100) {
            fail(usage);
            return 2;
        }
        const QString &name = args[2];
        if (command == u"create") {
            const QString key = freshKey();
            if (!db->createUser(name, QCryptographicHash::hash(key.toLatin1(), QCryptographicHash::Sha256), &error)) {
                fail(error);
                return 1;
            }
            // Shown once: only its hash is kept.
            std::printf("%s\n", qPrintable(key));
            return 0;
        }
        if (command == u"revoke") {
            if (!db->revokeUser(name)) {
                fail(QStringLiteral("no active key named %1").arg(name));
                return 1;
            }
            return 0;
        }
    } catch (const DatabaseError &e) {
        fail(QString::fromStdString(e.what()));
        return 1;
    }
    fail(usage);
    return 2;
}

std::shared_ptr<Recognizer> makeRecognizer(const std::optional<ModelReader::Config> &model)
{
    if (model)
        return std::make_shared<ModelRecognizer>(*model, std::make_unique<TesseractRecognizer>());
    return std::shared_ptr<Recognizer>(makeDefaultRecognizer());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quibly-service"));
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-ddThh:mm:ss.zzz} %{if-warning}warning: %{endif}%{message}"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quibly's task-recognition service."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port (default 127.0.0.1:8765)."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8765"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data directory."), QStringLiteral("DIR"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral(
            "A PostgreSQL database shared by several instances, as postgresql://USER:PASSWORD@HOST:PORT/NAME "
            "(a socket directory as ?host=/run/postgresql); default: SQLite in the data directory."),
        QStringLiteral("URL"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate (chain) for HTTPS."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key for HTTPS."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption workers(QStringLiteral("workers"), QStringLiteral("Recognition threads (default 2)."),
                                     QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption modelUrl(
        QStringLiteral("model-url"),
        QStringLiteral(
            "Read tasks with a local model: an OpenAI-compatible API base such as http://127.0.0.1:8080/v1."),
        QStringLiteral("URL"));
    const QCommandLineOption modelName(QStringLiteral("model"), QStringLiteral("The model's name (with --model-url)."),
                                       QStringLiteral("NAME"));
    const QCommandLineOption modelTimeout(QStringLiteral("model-timeout"),
                                          QStringLiteral("Seconds to wait for the model (default 60)."),
                                          QStringLiteral("SECONDS"), QStringLiteral("60"));
    const QCommandLineOption modelImage(QStringLiteral("model-image"),
                                        QStringLiteral("Send the screenshot as well (for a vision model)."));
    parser.addOptions({ listen, data, database, cert, key, workers, modelUrl, modelName, modelTimeout, modelImage });
    parser.addPositionalArgument(QStringLiteral("keys"),
                                 QStringLiteral("keys create NAME | keys list | keys revoke NAME"));
    parser.process(app);

    const QString dataDir = parser.isSet(data)
        ? parser.value(data)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
              .filePath(QStringLiteral("quibly-service"));

    const QString databaseUrl = parser.value(database);
    if (parser.isSet(database) && !Database::isPostgresUrl(databaseUrl)) {
        fail(QStringLiteral("--database wants a postgresql:// URL, not %1").arg(databaseUrl));
        return 2;
    }
    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) {
        if (args.first() != u"keys") {
            fail(QStringLiteral("unknown command %1").arg(args.first()));
            return 2;
        }
        return runKeys(args, databaseUrl.isEmpty() ? dataDir : databaseUrl);
    }

    ServiceConfig config;
    config.dataDir = dataDir;
    config.database = databaseUrl;
    const QString hostPort = parser.value(listen);
    const qsizetype colon = hostPort.lastIndexOf(u':');
    bool portOk = false;
    const uint port = colon > 0 ? hostPort.sliced(colon + 1).toUInt(&portOk) : 0;
    QString host = colon > 0 ? hostPort.first(colon) : QString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    if (host == u"localhost")
        host = QStringLiteral("127.0.0.1");
    if (!portOk || port > 65535 || !config.address.setAddress(host)) {
        fail(QStringLiteral("--listen wants HOST:PORT with a numeric address, not %1").arg(hostPort));
        return 2;
    }
    config.port = quint16(port);
    bool workersOk = false;
    config.workers = parser.value(workers).toInt(&workersOk);
    if (!workersOk || config.workers < 1 || config.workers > 64) {
        fail(QStringLiteral("--workers wants a number from 1 to 64"));
        return 2;
    }
    std::optional<ModelReader::Config> model;
    if (parser.isSet(modelUrl) || parser.isSet(modelName)) {
        const QUrl url(parser.value(modelUrl), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
            fail(QStringLiteral("--model-url wants an http or https address, not %1").arg(parser.value(modelUrl)));
            return 2;
        }
        if (parser.value(modelName).trimmed().isEmpty()) {
            fail(QStringLiteral("--model-url needs --model NAME"));
            return 2;
        }
        bool timeoutOk = false;
        const int seconds = parser.value(modelTimeout).toInt(&timeoutOk);
        if (!timeoutOk || seconds < 1 || seconds > 600) {
            fail(QStringLiteral("--model-timeout wants a number of seconds from 1 to 600"));
            return 2;
        }
        model = ModelReader::Config { url, parser.value(modelName).trimmed(), std::chrono::seconds(seconds),
                                      parser.isSet(modelImage) };
    }
    config.tlsCertificate = parser.value(cert);
    config.tlsKey = parser.value(key);

    if (!installSignalHandlers(app)) {
        fail(QStringLiteral("cannot install signal handlers"));
        return 1;
    }
    Service service(config, makeRecognizer(model));
    QString error;
    if (!service.start(&error)) {
        fail(error);
        return 1;
    }
    const QString where = databaseUrl.isEmpty() ? QDir(dataDir).absolutePath()
                                                : QUrl(databaseUrl).adjusted(QUrl::RemovePassword).toString();
    std::fprintf(stderr, "quibly-service: listening on %s://%s:%u, data in %s\n",
                 config.tlsCertificate.isEmpty() ? "http" : "https", qPrintable(config.address.toString()),
                 unsigned(service.port()), qPrintable(where));
    const int status = app.exec();
    service.stop();
    std::fprintf(stderr, "quibly-service: stopped\n");
    return status;
}
