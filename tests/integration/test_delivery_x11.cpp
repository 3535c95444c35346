// End to end on X11: scripts, stickers and inputs delivered into the stand-in
// chat application, and the clipboard another client owned before a delivery
// offered again after it.
#include "app/app_paths.h"
#include "app/settings_store.h"
#include "integration/current_desktop.h"
#include "integration/delivery.h"
#include "model/data_center.h"
#include "model/session_state.h"
#include "sync/cache_manager.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace quorvel;

namespace {

QList<QJsonObject> read_log(const QString& path, const QString& kind) {
    QList<QJsonObject> events;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) {
                const QJsonObject e = QJsonDocument::fromJson(line).object();
                if (e.value("event").toString() == kind)
                    events << e;
            }
    return events;
}

// Runs a program to its end while this process keeps serving its own
// clipboard (a blocking wait would leave the reader hanging).
QByteArray run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 15000)
        QTest::qWait(5);
    return process.readAllStandardOutput();
}

// The clipboard as a third client sees it: every target and its bytes.
QMap<QString, QByteArray> offered() {
    QMap<QString, QByteArray> out;
    const QStringList targets =
        QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"}))
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& target : targets)
        if (!QStringList{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS"}.contains(target))
            out.insert(target, run("xclip", {"-selection", "clipboard", "-o", "-t", target}));
    return out;
}

} // namespace

class test_delivery_x11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void script_to_wecom_arrives_segment_by_segment();
    void script_to_wechat_arrives_as_one_rich_paste();
    void sticker_arrives_as_a_file();
    void input_leaves_the_message_unsent();
    void local_files_never_reach_the_standin_data();
    void local_files_never_reach_the_standin();
    void users_formats_come_back_after_a_script();
    void a_copy_made_during_the_delay_stays();

private:
    window_handle_t start(const QString& kind, QString* log);
    bool own_clipboard(const QMap<QString, QByteArray>& formats);
    void set_delay(int ms);

    QTemporaryDir dir_;
    QList<std::shared_ptr<QProcess>> standins_; // and clipboard owners
    QString image_;
    QString script_;
};

void test_delivery_x11::initTestCase() {
    QVERIFY2(qgetenv("QT_QPA_PLATFORM") == "xcb", "runs on a real X display");
    auto profile = user_login_info_spt::create();
    profile->account = "agent";
    session_state::instance().set_login_user(profile);
    // A cached image that a script links to through the file store.
    image_ =
        cache_manager::instance()->path_by_id("clouddoc", "77", QStringLiteral("产品图"), "png");
    QDir().mkpath(QFileInfo(image_).absolutePath());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(image_));
    script_ = QStringLiteral("<p>第一段</p><p>请看<a "
                             "href=\"%1?tovk_fileId=77&amp;tovk_name=产品图&amp;tovk_suffix=png\">"
                             "产品图.png</a></p>")
                  .arg(file_store_placeholder);
}

void test_delivery_x11::cleanup() {
    for (const auto& p : standins_) {
        p->kill();
        p->waitForFinished(3000);
    }
    standins_.clear();
}

window_handle_t test_delivery_x11::start(const QString& kind, QString* log) {
    static int count = 0;
    *log = dir_.filePath(QStringLiteral("%1-%2.jsonl").arg(kind).arg(++count));
    auto process = std::make_shared<QProcess>();
    process->start(QUORVEL_STANDIN, {"--kind", kind, "--log", *log});
    standins_ << process;
    window_handle_t window = 0;
    QElapsedTimer clock;
    clock.start();
    while (!window && clock.elapsed() < 10000) {
        const auto started = read_log(*log, "started");
        if (!started.isEmpty())
            window = started.first().value("window").toString().toULongLong();
        QTest::qWait(20);
    }
    QTest::qWait(300);
    return window;
}

void test_delivery_x11::script_to_wecom_arrives_segment_by_segment() {
    QString log;
    const window_handle_t window = start("wecom", &log);
    delivery d(current_desktop());
    d.send_script(window, script_);
    QTRY_COMPARE(read_log(log, "send").size(), 1);
    const auto pastes = read_log(log, "paste");
    QCOMPARE(pastes.size(), 4); // 第一段, the line break, 请看, the image
    QCOMPARE(pastes[0].value("text").toString(), QStringLiteral("第一段"));
    QCOMPARE(pastes[1].value("text").toString(), QStringLiteral("\n"));
    QCOMPARE(pastes[3].value("files").toArray().first().toString(), image_);
    const QJsonObject sent = read_log(log, "send").first();
    QCOMPARE(sent.value("text").toString(), QStringLiteral("第一段\n请看"));
    QCOMPARE(sent.value("files").toArray().first().toString(), image_);
}

void test_delivery_x11::script_to_wechat_arrives_as_one_rich_paste() {
    QString log;
    const window_handle_t window = start("wechat", &log);
    delivery d(current_desktop());
    d.send_script(window, script_);
    QTRY_COMPARE(read_log(log, "send").size(), 1);
    const auto pastes = read_log(log, "paste");
    QCOMPARE(pastes.size(), 1);
    const QString rich = pastes.first().value("rich").toString();
    QVERIFY2(
        rich.contains(
            QStringLiteral("<EditElement type=\"1\" filepath=\"%1\"></EditElement>").arg(image_)),
        qPrintable(rich));
    QVERIFY(rich.startsWith("<WeChatRichEditFormat><EditElement type=\"0\"><![CDATA[" +
                            QStringLiteral("第一段")));
}

void test_delivery_x11::sticker_arrives_as_a_file() {
    QString log;
    const window_handle_t window = start("wecom", &log);
    delivery d(current_desktop());
    d.send_sticker(window, image_);
    QTRY_COMPARE(read_log(log, "send").size(), 1);
    QCOMPARE(read_log(log, "send").first().value("files").toArray().first().toString(), image_);
}

void test_delivery_x11::input_leaves_the_message_unsent() {
    QString log;
    const window_handle_t window = start("wechat-qt", &log);
    delivery d(current_desktop());
    d.input_script(window, QStringLiteral("<p>先放着</p>"));
    QTRY_COMPARE(read_log(log, "paste").size(), 1);
    QTest::qWait(300);
    QVERIFY(read_log(log, "send").isEmpty());
}

void test_delivery_x11::local_files_never_reach_the_standin_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("segment by segment") << "wecom";
    QTest::newRow("one rich paste") << "wechat";
}

// A script edited to name the agent's own files, directly and through a link
// planted in the cache: the stand-in receives the cached image and nothing
// else, and a sticker pointing out of the cache is not pasted at all.
void test_delivery_x11::local_files_never_reach_the_standin() {
    QFETCH(QString, kind);
    const QString key = dir_.filePath("id_rsa.txt");
    QFile file(key);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    file.close();
    const QString planted =
        cache_manager::instance()->path_by_id("clouddoc", "78", "planted", "txt");
    QDir().mkpath(QFileInfo(planted).absolutePath());
    QFile::remove(planted);
    QVERIFY(QFile::link(key, planted));
    const QString script =
        QStringLiteral("<p>看<a href=\"%1\">key</a><img src=\"%2\"/>"
                       "<a href=\"%3?tovk_fileId=78&amp;tovk_name=planted&amp;tovk_suffix=txt\">"
                       "planted.txt</a></p>")
            .arg(QUrl::fromLocalFile(key).toString(), key, file_store_placeholder) +
        script_;

    QString log;
    const window_handle_t window = start(kind, &log);
    QVERIFY(window);
    delivery d(current_desktop());
    QSignalSpy told(&d, &delivery::files_refused);
    d.send_script(window, script);
    d.send_sticker(window, key);
    d.send_sticker(window, planted);
    d.send_sticker(window, image_);
    // The script and the cached sticker; the other two stickers sent nothing.
    QTRY_COMPARE(read_log(log, "send").size(), 2);
    for (const QJsonObject& event : read_log(log, "paste") + read_log(log, "send")) {
        for (const QJsonValue& f : event.value("files").toArray())
            QCOMPARE(f.toString(), image_);
        const QString rich = event.value("rich").toString();
        QVERIFY2(!rich.contains(key) && !rich.contains(planted), qPrintable(rich));
    }
    QCOMPARE(read_log(log, "send").last().value("files").toArray().size(), 1);
    QCOMPARE(told.size(), 3);
    QCOMPARE(told.first().first().toStringList(),
             (QStringList{"id_rsa.txt", "id_rsa.txt", "planted.txt"}));
}

void test_delivery_x11::set_delay(int ms) {
    const auto settings = open_ini(app_paths::instance().settings_file());
    settings->setValue(setting_keys::advance_clipboard_delay, ms);
    settings->sync();
}

// Another client takes the clipboard with these formats.
bool test_delivery_x11::own_clipboard(const QMap<QString, QByteArray>& formats) {
    static int count = 0;
    QStringList args;
    for (auto it = formats.begin(); it != formats.end(); ++it) {
        QFile file(dir_.filePath(QStringLiteral("format-%1-%2").arg(++count).arg(args.size())));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
        args << it.key() + '=' + file.fileName();
    }
    auto process = std::make_shared<QProcess>();
    process->start(QUORVEL_CLIPBOARD_OWNER, args);
    standins_ << process;
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains("owning") && clock.elapsed() < 10000) {
        QTest::qWait(10);
        out += process->readAllStandardOutput();
    }
    return out.contains("owning");
}

void test_delivery_x11::users_formats_come_back_after_a_script() {
    QFile png(image_);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray uri =
        QUrl::fromLocalFile(QStringLiteral("/home/agent/发票 三月.pdf")).toEncoded();
    QVERIFY(own_clipboard({{"text/plain", QStringLiteral("订单号 A-1024").toUtf8()},
                           {"text/html", "<b>A-1024</b>"},
                           {"image/png", png.readAll()},
                           {"text/uri-list", uri + "\r\n"},
                           {"x-special/gnome-copied-files", "copy\n" + uri},
                           {"application/x-qt-windows-mime;value=\"Quorvel_Note\"",
                            QByteArray("\x00\x01\xff note", 8)}}));
    const QMap<QString, QByteArray> before = offered();
    QVERIFY2(before.contains("image/png") && before.contains("UTF8_STRING") &&
                 before.contains("text/uri-list"),
             qPrintable(QStringList(before.keys()).join(' ')));

    QString log;
    const window_handle_t window = start("wecom", &log);
    QVERIFY(window);
    set_delay(300);
    delivery d(current_desktop());
    QSignalSpy restored(&d.keeper(), &clipboard_keeper::restore_done);
    d.send_script(window, script_);
    QVERIFY(restored.wait(5000));
    QCOMPARE(restored.first().first().toBool(), true);

    // Every segment arrived as it would have without the keeping.
    QTRY_COMPARE(read_log(log, "send").size(), 1);
    const auto pastes = read_log(log, "paste");
    QCOMPARE(pastes.size(), 4);
    QCOMPARE(pastes[0].value("text").toString(), QStringLiteral("第一段"));
    QCOMPARE(pastes[1].value("text").toString(), QStringLiteral("\n"));
    QCOMPARE(pastes[2].value("text").toString(), QStringLiteral("请看"));
    QCOMPARE(pastes[3].value("files").toArray().first().toString(), image_);
    QCOMPARE(read_log(log, "send").first().value("text").toString(),
             QStringLiteral("第一段\n请看"));

    const QMap<QString, QByteArray> after = offered();
    for (auto it = before.begin(); it != before.end(); ++it) {
        QVERIFY2(after.contains(it.key()), qPrintable("missing after the restore: " + it.key()));
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable("bytes differ: " + it.key()));
    }
}

void test_delivery_x11::a_copy_made_during_the_delay_stays() {
    QVERIFY(own_clipboard({{"text/plain", "A-1024"}}));
    QString log;
    const window_handle_t window = start("wecom", &log);
    QVERIFY(window);
    // Long enough for the other client to start within it.
    set_delay(5000);
    delivery d(current_desktop());
    QSignalSpy restored(&d.keeper(), &clipboard_keeper::restore_done);
    d.send_script(window, script_);
    // The agent copies the next order number in another program meanwhile.
    QVERIFY(own_clipboard({{"text/plain", "A-2048"}}));
    QVERIFY(restored.wait(10000));
    QCOMPARE(restored.first().first().toBool(), false);
    QCOMPARE(run("xclip", {"-selection", "clipboard", "-o"}), QByteArray("A-2048"));
}

QTEST_MAIN(test_delivery_x11)
#include "test_delivery_x11.moc"
