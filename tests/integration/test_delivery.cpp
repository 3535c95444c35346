// Delivery sequences and their pauses, against the recording fake.
#include "app/app_paths.h"
#include "app/settings_store.h"
#include "integration/current_desktop.h"
#include "integration/delivery.h"
#include "model/data_center.h"
#include "model/session_state.h"
#include "platform/fake/fake_desktop.h"
#include "sync/cache_manager.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::platform;

namespace {

// The recorded calls, key events folded into chord names.
QStringList steps(const fake_desktop& d) {
    QStringList out;
    QStringList keys;
    for (const auto& c : d.calls()) {
        if (c.name == "key") {
            keys << c.args[0].toString() + (c.args[1].toBool() ? "+" : "-");
            const QString chord = keys.join(' ');
            if (chord == "control+ v+ v- control-")
                out << "paste", keys.clear();
            else if (chord == "enter+ enter-")
                out << "enter", keys.clear();
            else if (chord == "control+ enter+ enter- control-")
                out << "ctrl-enter", keys.clear();
            continue;
        }
        if (c.name != "release_held_modifiers")
            out << c.name;
    }
    return out;
}

qint64 time_of(const fake_desktop& d, int nth_chord_start) {
    int seen = 0;
    for (const auto& c : d.calls())
        if (c.name == "key" && c.args[1].toBool() &&
            (c.args[0] == "control" || c.args[0] == "enter"))
            if (seen++ == nth_chord_start)
                return c.at_ns / 1000000;
    return -1;
}

} // namespace

class test_delivery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void wecom_gets_segment_by_segment();
    void wechat_gets_one_rich_paste();
    void input_never_sends();
    void uncached_linked_files_are_left_out_data();
    void uncached_linked_files_are_left_out();
    void only_cached_files_reach_the_chat_data();
    void only_cached_files_reach_the_chat();
    void stickers_and_documents_only_from_the_cache_data();
    void stickers_and_documents_only_from_the_cache();
    void send_key_follows_the_setting_data();
    void send_key_follows_the_setting();
    void null_target_still_pastes();
    void files_go_on_the_clipboard_before_focus();
    void file_input_never_sends();
    void users_clipboard_comes_back_after_the_send_key_data();
    void users_clipboard_comes_back_after_the_send_key();
    void a_new_copy_after_the_delivery_stays();
    void deliveries_in_a_row_restore_what_was_there_before_data();
    void deliveries_in_a_row_restore_what_was_there_before();
    void nothing_is_restored_when_nothing_was_kept_data();
    void nothing_is_restored_when_nothing_was_kept();

private:
    void set_send_key(const QVariant& value);
    void set_setting(const char* key, const QVariant& value);

    fake_desktop desktop_;
    window_handle_t wecom_ = 0;
    window_handle_t wechat_ = 0;
    // Cached files the library names.
    QString cached_file(const QString& id, const QString& name, const QString& suffix,
                        const QByteArray& content);
    QString secret(const QString& name);

    QString image_;     // a cached image
    QTemporaryDir dir_; // elsewhere on this computer
};

void test_delivery::initTestCase() {
    set_current_desktop(&desktop_);
    wecom_ = desktop_.add_window({"WeWorkWindow", QStringLiteral("企业微信")});
    wechat_ = desktop_.add_window({"WeChatMainWndForPC", QStringLiteral("微信")});
    auto profile = user_login_info_spt::create();
    profile->account = "agent";
    session_state::instance().set_login_user(profile);
    image_ = cache_manager::instance()->path_by_id("clouddoc", "5", "pic", "png");
    QDir().mkpath(QFileInfo(image_).absolutePath());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(image_));
}

QString test_delivery::cached_file(const QString& id, const QString& name, const QString& suffix,
                                   const QByteArray& content) {
    const QString path = cache_manager::instance()->path_by_id("clouddoc", id, name, suffix);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// A private file of the agent's, outside the cache.
QString test_delivery::secret(const QString& name) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    return path;
}

void test_delivery::init() {
    desktop_.clear_calls();
    QFile::remove(app_paths::instance().settings_file());
}

void test_delivery::set_setting(const char* key, const QVariant& value) {
    const auto settings = open_ini(app_paths::instance().settings_file());
    settings->setValue(key, value);
    settings->sync();
}

void test_delivery::set_send_key(const QVariant& value) {
    const auto settings = open_ini(app_paths::instance().settings_file());
    if (value.isValid())
        settings->setValue(setting_keys::kb_send, value);
    settings->sync();
}

void test_delivery::wecom_gets_segment_by_segment() {
    delivery d(desktop_);
    const QString html = QStringLiteral("<p>你好<img src=\"%1\"/>再见</p>").arg(image_);
    d.send_script(wecom_, html);
    QCOMPARE(steps(desktop_),
             (QStringList{"clipboard_read", "bring_to_front", "clipboard_text", "paste",
                          "clipboard_files", "paste", "clipboard_text", "paste", "enter"}));
    for (const auto& c : desktop_.calls())
        if (c.name == "clipboard_files")
            QCOMPARE(c.args.first().toStringList(), QStringList{image_});
    // Pastes 100 ms apart, then 100 ms more before the send key.
    const qint64 p1 = time_of(desktop_, 0), p2 = time_of(desktop_, 1), p3 = time_of(desktop_, 2),
                 send = time_of(desktop_, 3);
    QVERIFY2(p2 - p1 >= 99 && p3 - p2 >= 99,
             qPrintable(QString("%1 %2 %3").arg(p1).arg(p2).arg(p3)));
    QVERIFY(send - p3 >= 199); // 100 after the last paste, then 100 before the send key

    // Three paragraphs: two more pastes for the line breaks.
    desktop_.clear_calls();
    d.input_script(wecom_,
                   QStringLiteral("<p>一</p><p><img src=\"%1\"/></p><p>三</p>").arg(image_));
    QCOMPARE(steps(desktop_).count("paste"), 5);
}

void test_delivery::wechat_gets_one_rich_paste() {
    delivery d(desktop_);
    d.send_script(wechat_, QStringLiteral("<p>你好<img src=\"%1\"/>再见</p>").arg(image_));
    QCOMPARE(steps(desktop_), (QStringList{"clipboard_read", "bring_to_front", "clipboard_bytes",
                                           "paste", "enter"}));
    QVariantList rich;
    for (const auto& c : desktop_.calls())
        if (c.name == "clipboard_bytes")
            rich = c.args;
    QCOMPARE(rich[0].toString(), QString("WeChat_RichEdit_Format"));
    const QString xml = QString::fromUtf8(rich[1].toByteArray());
    QVERIFY2(xml.contains(QStringLiteral("<EditElement type=\"1\" filepath=\"%1\"></EditElement>")
                              .arg(QDir::toNativeSeparators(image_))),
             qPrintable(xml));
    QVERIFY(time_of(desktop_, 1) - time_of(desktop_, 0) >= 99);
}

void test_delivery::input_never_sends() {
    delivery d(desktop_);
    d.input_script(wechat_, "<p>only input</p>");
    QCOMPARE(steps(desktop_),
             (QStringList{"clipboard_read", "bring_to_front", "clipboard_bytes", "paste"}));
}

void test_delivery::uncached_linked_files_are_left_out_data() {
    QTest::addColumn<QString>("link");
    // Never cached in this run: the cache knows no path for it.
    QTest::newRow("file-store link")
        << file_store_placeholder + "?tovk_fileId=404&tovk_name=gone&tovk_suffix=png";
    QTest::newRow("local image gone") << QUrl::fromLocalFile(dir_.filePath("gone.png")).toString();
}

void test_delivery::uncached_linked_files_are_left_out() {
    QFETCH(QString, link);
    delivery d(desktop_);
    d.input_script(wecom_, QStringLiteral("<p>前<a href=\"%1\">gone.png</a>后</p>").arg(link));
    // The text around it is pasted; no file paste, not even an empty one.
    QCOMPARE(steps(desktop_), (QStringList{"clipboard_read", "bring_to_front", "clipboard_text",
                                           "paste", "clipboard_text", "paste"}));
}

namespace {

QStringList pasted_files(const fake_desktop& d) {
    QStringList files;
    for (const auto& c : d.calls())
        if (c.name == "clipboard_files")
            files << c.args.first().toStringList();
    return files;
}

QString rich_payload(const fake_desktop& d) {
    for (const auto& c : d.calls())
        if (c.name == "clipboard_bytes")
            return QString::fromUtf8(c.args[1].toByteArray());
    return {};
}

} // namespace

// What a script may link to, and what of it reaches the chat: only files of
// the cache, however the link is written.
void test_delivery::only_cached_files_reach_the_chat_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("pasted");  // the file pasted, or empty
    QTest::addColumn<QString>("refused"); // the name the user is told about, or empty

    const QString key = secret("id_rsa");
    const QString picture = dir_.filePath("secret.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(picture);
    const QString cache = app_paths::instance().cache_dir();
    const QString file_store =
        file_store_placeholder + "?tovk_fileId=%1&tovk_name=%2&tovk_suffix=%3";

    QTest::newRow("file: link to a private key")
        << QStringLiteral("<a href=\"%1\">key</a>").arg(QUrl::fromLocalFile(key).toString())
        << QString() << "id_rsa";
    QTest::newRow("absolute path of an image")
        << QStringLiteral("<img src=\"%1\"/>").arg(picture) << QString() << "secret.png";
    QTest::newRow("file: image")
        << QStringLiteral("<img src=\"%1\"/>").arg(QUrl::fromLocalFile(picture).toString())
        << QString() << "secret.png";
    const QString inside = cache + "agent/clouddoc/5/";
    QTest::newRow("climbing out of the cache")
        << QStringLiteral("<a href=\"file://%1%2\">key</a>")
               .arg(inside, QDir(inside).relativeFilePath(key))
        << QString() << "id_rsa";
    QTest::newRow("image climbing out of the cache")
        << QStringLiteral("<img src=\"%1%2\"/>").arg(inside, QDir(inside).relativeFilePath(picture))
        << QString() << "secret.png";
    const QString link = cache_manager::instance()->path_by_id("clouddoc", "88", "link", "txt");
    QDir().mkpath(QFileInfo(link).absolutePath());
    QFile::remove(link);
    QFile::link(key, link);
    QTest::newRow("link in the cache to a file elsewhere")
        << QStringLiteral("<a href=\"%1\">link.txt</a>").arg(file_store.arg("88", "link", "txt"))
        << QString() << "link.txt";
    QTest::newRow("file: link to a link in the cache")
        << QStringLiteral("<a href=\"%1\">link.txt</a>").arg(QUrl::fromLocalFile(link).toString())
        << QString() << "link.txt";
    // On a file system that tells case apart this is another folder.
    const QString look_alike = QString(cache).replace("/cache/", "/Cache/") + "agent/clouddoc/7/";
    QDir().mkpath(look_alike);
    QFile::copy(key, look_alike + "offer.pdf");
    QTest::newRow("the cache's name in another case")
        << QStringLiteral("<a href=\"%1\">offer</a>")
               .arg(QUrl::fromLocalFile(look_alike + "offer.pdf").toString())
        << QString() << "offer.pdf";
    QTest::newRow("network share")
        << QStringLiteral("<a href=\"file://fileserver/share/id_rsa\">key</a>") << QString()
        << "id_rsa";
    if (QFileInfo::exists("/dev/zero"))
        QTest::newRow("device") << QStringLiteral("<img src=\"/dev/zero\"/>") << QString()
                                << "zero";

    const QString offer = cached_file("6", QStringLiteral("报价"), "pdf", "%PDF-1.4\n");
    QTest::newRow("cached document")
        << QStringLiteral("<a href=\"%1\">报价.pdf</a>").arg(file_store.arg("6", "报价", "pdf"))
        << offer << QString();
    QTest::newRow("cached image by its path")
        << QStringLiteral("<img src=\"%1\"/>").arg(image_) << image_ << QString();
    QTest::newRow("cached image by a file: link")
        << QStringLiteral("<a href=\"%1\">pic</a>").arg(QUrl::fromLocalFile(image_).toString())
        << image_ << QString();
}

void test_delivery::only_cached_files_reach_the_chat() {
    QFETCH(QString, html);
    QFETCH(QString, pasted);
    QFETCH(QString, refused);
    const QString script = QStringLiteral("<p>请看%1完</p>").arg(html);
    delivery d(desktop_);
    QSignalSpy told(&d, &delivery::files_refused);

    d.send_script(wecom_, script);
    QCOMPARE(pasted_files(desktop_),
             pasted.isEmpty() ? QStringList() : QStringList{QDir::toNativeSeparators(pasted)});
    QCOMPARE(steps(desktop_).count("paste"), pasted.isEmpty() ? 2 : 3);

    desktop_.clear_calls();
    d.send_script(wechat_, script);
    const QString rich = rich_payload(desktop_);
    QCOMPARE(rich.count("filepath="), pasted.isEmpty() ? 0 : 1);
    if (!pasted.isEmpty())
        QVERIFY2(rich.contains(QDir::toNativeSeparators(pasted)), qPrintable(rich));
    QVERIFY2(!rich.contains(dir_.path()), qPrintable(rich));

    // Each delivery says what it left out.
    QCOMPARE(told.size(), refused.isEmpty() ? 0 : 2);
    for (const QList<QVariant>& names : told)
        QCOMPARE(names.first().toStringList(), QStringList{refused});
}

void test_delivery::stickers_and_documents_only_from_the_cache_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sent");
    const QString key = secret("id_rsa");
    const QString inside = app_paths::instance().cache_dir() + "agent/clouddoc/5/";
    QTest::newRow("private key") << key << false;
    QTest::newRow("climbing out of the cache")
        << inside + QDir(inside).relativeFilePath(key) << false;
    const QString link = cache_manager::instance()->path_by_id("clouddoc", "89", "smile", "png");
    QDir().mkpath(QFileInfo(link).absolutePath());
    QFile::remove(link);
    QFile::link(key, link);
    QTest::newRow("link in the cache to a file elsewhere") << link << false;
    QTest::newRow("not downloaded") << inside + "gone.png" << false;
    QTest::newRow("relative") << QStringLiteral("id_rsa") << false;
    QTest::newRow("cached") << image_ << true;
}

void test_delivery::stickers_and_documents_only_from_the_cache() {
    QFETCH(QString, path);
    QFETCH(bool, sent);
    delivery d(desktop_);
    QSignalSpy told(&d, &delivery::files_refused);
    d.send_sticker(wecom_, path);
    d.input_file(wecom_, path);
    if (sent) {
        QCOMPARE(pasted_files(desktop_), (QStringList{path, path}));
        QVERIFY(told.isEmpty());
        return;
    }
    // Not even the keys: a paste would send whatever the clipboard held.
    QCOMPARE(steps(desktop_), QStringList());
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.first().first().toStringList(), QStringList{QFileInfo(path).fileName()});
}

void test_delivery::send_key_follows_the_setting_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::newRow("0") << QVariant(0) << "ctrl-enter";
    QTest::newRow("1") << QVariant(1) << "enter";
    QTest::newRow("missing") << QVariant() << "enter";
}

void test_delivery::send_key_follows_the_setting() {
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    set_send_key(value);
    delivery d(desktop_);
    d.press_send_key();
    QCOMPARE(steps(desktop_), QStringList{key});
}

void test_delivery::null_target_still_pastes() {
    delivery d(desktop_);
    d.send_script(0, "<p>to whoever has the focus</p>");
    QCOMPARE(steps(desktop_), (QStringList{"clipboard_read", "clipboard_text", "paste", "enter"}));
}

void test_delivery::files_go_on_the_clipboard_before_focus() {
    delivery d(desktop_);
    d.send_sticker(wecom_, image_);
    QCOMPARE(steps(desktop_), (QStringList{"clipboard_read", "clipboard_files", "bring_to_front",
                                           "paste", "enter"}));
    QVERIFY(time_of(desktop_, 1) - time_of(desktop_, 0) >= 99);
}

// The bar's Shift+Enter on a sticker or document: pasted, not sent.
void test_delivery::file_input_never_sends() {
    delivery d(desktop_);
    d.input_file(wecom_, image_);
    QCOMPARE(steps(desktop_),
             (QStringList{"clipboard_read", "clipboard_files", "bring_to_front", "paste"}));
}

namespace {

// What an agent typically has on the clipboard: an order number, as text
// and as HTML, next to an image and a file.
clipboard_content_t users_copy() {
    return {{{"text/plain", QStringLiteral("订单号 A-1024").toUtf8()},
             {"text/html", "<b>A-1024</b>"},
             {"image/png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
             {"text/uri-list", "file:///home/agent/%E5%8F%91%E7%A5%A8.pdf"}}};
}

bool same(const clipboard_content_t& a, const clipboard_content_t& b) {
    if (a.formats.size() != b.formats.size())
        return false;
    for (int i = 0; i < a.formats.size(); ++i)
        if (a.formats[i].name != b.formats[i].name || a.formats[i].bytes != b.formats[i].bytes)
            return false;
    return true;
}

qint64 time_of_call(const fake_desktop& d, const QString& name, bool last = false) {
    qint64 at = -1;
    for (const auto& c : d.calls())
        if (c.name == name) {
            at = c.at_ns / 1000000;
            if (!last)
                break;
        }
    return at;
}

} // namespace

void test_delivery::users_clipboard_comes_back_after_the_send_key_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("last_key");
    QTest::newRow("script to WeCom") << "script-wecom"
                                     << "enter";
    QTest::newRow("script to WeChat") << "script-wechat"
                                      << "enter";
    QTest::newRow("input only") << "input"
                                << "paste";
    QTest::newRow("sticker") << "sticker"
                             << "enter";
}

// Keep, deliver, wait for the paste to be taken plus the delay, restore.
void test_delivery::users_clipboard_comes_back_after_the_send_key() {
    QFETCH(QString, kind);
    QFETCH(QString, last_key);
    set_setting(setting_keys::advance_clipboard_delay, 150);
    desktop_.user_copies(users_copy());
    delivery d(desktop_);
    QSignalSpy restored(&d.keeper(), &clipboard_keeper::restore_done);
    const QString script = QStringLiteral("<p>您好</p><p>稍等</p>");
    if (kind == "script-wecom")
        d.send_script(wecom_, script);
    else if (kind == "script-wechat")
        d.send_script(wechat_, script);
    else if (kind == "input")
        d.input_script(wecom_, script);
    else
        d.send_sticker(wecom_, image_);
    QVERIFY(!same(desktop_.clipboard(), users_copy())); // the delivery's payload, for now
    QVERIFY(restored.wait(3000));
    QCOMPARE(restored.first().first().toBool(), true);
    const QStringList order = steps(desktop_);
    QCOMPARE(order.first(), QString("clipboard_read"));
    QCOMPARE(order.last(), QString("clipboard_write"));
    QCOMPARE(order.count("clipboard_read"), 1);
    QCOMPARE(order[order.size() - 2], last_key);
    QVERIFY(same(desktop_.clipboard(), users_copy()));
    const qint64 last_key_at = last_key == "enter" ? time_of(desktop_, order.count("paste"))
                                                   : time_of(desktop_, order.count("paste") - 1);
    QVERIFY2(time_of_call(desktop_, "clipboard_write") - last_key_at >= 149,
             qPrintable(QString::number(time_of_call(desktop_, "clipboard_write") - last_key_at)));
}

void test_delivery::a_new_copy_after_the_delivery_stays() {
    set_setting(setting_keys::advance_clipboard_delay, 200);
    desktop_.user_copies(users_copy());
    const clipboard_content_t new_copy{{{"text/plain", "A-2048"}}};
    delivery d(desktop_);
    QSignalSpy restored(&d.keeper(), &clipboard_keeper::restore_done);
    d.send_script(wecom_, "<p>您好</p>");
    // The agent copies another order number while the delay runs.
    QTimer::singleShot(50, [&] { desktop_.user_copies(new_copy); });
    QVERIFY(restored.wait(3000));
    QCOMPARE(restored.first().first().toBool(), false);
    QVERIFY(!steps(desktop_).contains("clipboard_write"));
    QVERIFY(same(desktop_.clipboard(), new_copy));
}

void test_delivery::deliveries_in_a_row_restore_what_was_there_before_data() {
    QTest::addColumn<bool>("copy_between");
    QTest::addColumn<int>("reads");
    QTest::newRow("back to back") << false << 1;
    QTest::newRow("the user copies between them") << true << 2;
}

void test_delivery::deliveries_in_a_row_restore_what_was_there_before() {
    QFETCH(bool, copy_between);
    QFETCH(int, reads);
    set_setting(setting_keys::advance_clipboard_delay, 300);
    desktop_.user_copies(users_copy());
    const clipboard_content_t between{{{"text/plain", "A-2048"}}};
    delivery d(desktop_);
    QSignalSpy restored(&d.keeper(), &clipboard_keeper::restore_done);
    d.send_script(wecom_, "<p>第一条</p>");
    if (copy_between)
        desktop_.user_copies(between);
    d.send_script(wechat_, "<p>第二条</p>");
    d.send_sticker(wecom_, image_);
    QVERIFY(restored.wait(3000));
    QCOMPARE(restored.size(), 1);
    QCOMPARE(restored.first().first().toBool(), true);
    QCOMPARE(steps(desktop_).count("clipboard_read"), reads);
    QCOMPARE(steps(desktop_).count("clipboard_write"), 1);
    QVERIFY(same(desktop_.clipboard(), copy_between ? between : users_copy()));
    // The restore follows the last delivery, not the first.
    QVERIFY(time_of_call(desktop_, "clipboard_write") >
            time_of_call(desktop_, "clipboard_files", true));
}

void test_delivery::nothing_is_restored_when_nothing_was_kept_data() {
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("reads");
    QTest::newRow("switched off") << "off" << false;
    QTest::newRow("above the size limit") << "large" << true;
    QTest::newRow("unreadable") << "unreadable" << true;
}

void test_delivery::nothing_is_restored_when_nothing_was_kept() {
    QFETCH(QString, why);
    QFETCH(bool, reads);
    set_setting(setting_keys::advance_clipboard_delay, 0);
    if (why == "off")
        set_setting(setting_keys::advance_keep_clipboard, 0);
    desktop_.user_copies(
        why == "large" ? clipboard_content_t{{{"image/png", QByteArray(16 * 1024 * 1024, 'a')},
                                              {"image/bmp", QByteArray(16 * 1024 * 1024 + 1, 'b')}}}
                       : users_copy());
    desktop_.set_clipboard_read_fails(why == "unreadable");
    {
        delivery d(desktop_);
        d.send_script(wecom_, "<p>您好</p>");
        QTest::qWait(50);
    }
    desktop_.set_clipboard_read_fails(false);
    QCOMPARE(steps(desktop_).contains("clipboard_read"), reads);
    QVERIFY(!steps(desktop_).contains("clipboard_write"));
    QCOMPARE(desktop_.clipboard().formats.first().bytes, QByteArray("您好"));
}

QTEST_MAIN(test_delivery)
#include "test_delivery.moc"
