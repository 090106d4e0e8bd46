/*
 * Puts a Qt WebEngine page behind a C-style view interface, converting between Core Foundation and
 * Qt types at the border. Each view has its own in-memory profile, to which a file guard and a
 * scheme handler are attached. HTML given as a string is kept in the handler and loaded through a
 * private address, which the engine then requests back from the handler. The local root decides
 * which files a page may read and how private addresses are shown to the delegate as file URLs, so
 * set it before loading. Loading, printing and scripts finish later, through signals and
 * callbacks.
 */
#include "WebKit/WebView.h"

#include "HIToolbox/HIViewInternal.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QKeyEvent>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

namespace {

QString QStringFromCFString(CFStringRef string) {
    if (!string)
        return {};
    // Both sides hold UTF-16, so the characters are copied straight into the buffer, which is
    // sized first and fully overwritten.
    QString out(qsizetype(CFStringGetLength(string)), Qt::Uninitialized);
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

// The length counts UTF-16 units, as both libraries do. The caller releases the result.
CFStringRef CFStringCreateFromQString(const QString& string) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(string.utf16()), CFIndex(string.size()));
}

QUrl ToQUrl(CFURLRef url) { return url ? QUrl(QStringFromCFString(CFURLGetString(url))) : QUrl(); }

// An empty URL becomes null, so receivers must expect null. The full encoding is needed because a
// CFURL takes only characters valid in a URL: a space has to arrive as %20. The caller releases
// the result.
CFURLRef CreateURL(const QUrl& url) {
    if (url.isEmpty())
        return nullptr;
    CFStringRef text = CFStringCreateFromQString(url.toString(QUrl::FullyEncoded));
    CFURLRef result = text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr;
    if (text)
        CFRelease(text);
    return result;
}

// The engine's sandbox needs privileges that root's processes do not get
// from the kernel here; for root only it is switched off, before the first
// page starts the engine.
void PrepareEngine() {
    // The static makes this run once per process, at the first WebViewCreate. A non-empty value
    // already in the environment is left alone.
    static const bool prepared = [] {
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return true;
    }();
    (void)prepared;
}

// Pages from memory are served under a scheme of the preview's own, so that
// the engine takes them as a file (of any size, quickly) rather than as a
// data URL; their relative references are the document folder's files.
const char* const kPreviewScheme = "x-quillet-preview";
const QString kPreviewHost = QStringLiteral("document");

// The scheme is known to the engine before the application object is made.
const bool gSchemeRegistered = [] {
    QWebEngineUrlScheme scheme(kPreviewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Being local lets the page refer to other local content, file URLs included; LocalFileGuard
    // then decides which of those files may load.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();
[[maybe_unused]] const bool gSchemeRegisteredUse = gSchemeRegistered;

// The file under root that a path of the preview's scheme names; empty when outside.
QString FileUnderRoot(const QString& root, const QString& path) {
    if (root.isEmpty())
        return {};
    // The canonical path has links and ".." resolved, so the check is made on the real file: with
    // root /docs/a, "/../b.txt" becomes /docs/b.txt and is refused. The slash after root keeps
    // /docs/ab/x.css from passing as part of /docs/a. A file that does not exist has no canonical
    // path and also gives an empty result.
    const QString file = QFileInfo(root + u'/' + path).canonicalFilePath();
    return !file.isEmpty() && file.startsWith(root + u'/') ? file : QString();
}

// Answers the engine's requests for the private scheme. The fields are read at the time of each
// request, so they must be filled before the load that needs them.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    QByteArray html;     // the page
    QString pagePath;    // its path under the scheme ("/page.html")
    QString root;        // the document's folder (canonical), empty when none

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString path = job->requestUrl().path();
        // The path comes without the query, so the changing "v=" number does not matter here. The
        // text in memory wins over a file of the same name on disk: /page.html is the given HTML,
        // while /img/a.png is read from the root folder.
        if (path == pagePath) {
            Reply(job, html, "text/html;charset=utf-8");
            return;
        }
        const QString file = FileUnderRoot(root, path);
        QFile in(file);
        // Outside the root, missing and unreadable all end in the same refusal.
        if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        Reply(job, in.readAll(), QMimeDatabase().mimeTypeForFile(file).name().toUtf8());
    }

private:
    static void Reply(QWebEngineUrlRequestJob* job, const QByteArray& bytes, const QByteArray& type) {
        // The engine reads the buffer after this function has returned, so it lives on the heap as
        // a child of the job and goes with it. The data is set before opening, because QBuffer
        // ignores setData while open.
        auto* buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }
};

// Blocks local files outside the root folder, and every local file when there is no root.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // A canonical path without a closing slash, or empty. PreviewPage reads this same string
    // through a pointer.
    QString root;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        // Web addresses and the private scheme pass here; the latter is checked by its own
        // handler.
        if (!url.isLocalFile())
            return;
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        const bool inside = !root.isEmpty() && !path.isEmpty() && (path == root || path.startsWith(root + u'/'));
        if (!inside)
            info.block(true);
    }
};

// A URL of the preview's scheme as the file of the document's folder it stands for.
QUrl AsFileURL(const QUrl& url, const QString& root) {
    if (url.scheme() != QLatin1String(kPreviewScheme) || root.isEmpty())
        return url;
    QUrl file = QUrl::fromLocalFile(root + url.path());
    file.setFragment(url.fragment());
    return file;
}

class PreviewPage : public QWebEnginePage {
public:
    // The page keeps a reference to the delegate, not a copy, so the delegate must be in its final
    // place before the page is made and must outlive it.
    PreviewPage(QWebEngineProfile* profile, const WebViewDelegate& delegate, QObject* parent)
        : QWebEnginePage(profile, parent), fDelegate(delegate) {
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
            if (fDelegate.refusedNewWindow) {
                // The URL is lent for the call, and may be null; a delegate that wants to keep it
                // must retain it.
                CFURLRef url = CreateURL(request.requestedUrl());
                fDelegate.refusedNewWindow(url);
                if (url)
                    CFRelease(url);
            }
        });
    }
    // Points at the guard's root, so a later WebViewSetLocalRoot is seen here without further
    // notice.
    const QString* root = nullptr;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Frames inside the page are not put to the delegate; without a decision callback
        // everything goes ahead.
        if (!isMainFrame || !fDelegate.decideNavigation)
            return true;
        WebNavigationType kind = kWebNavigationOther;
        switch (type) {
        case NavigationTypeLinkClicked: kind = kWebNavigationLinkClicked; break;
        case NavigationTypeFormSubmitted: kind = kWebNavigationFormSubmitted; break;
        case NavigationTypeBackForward: kind = kWebNavigationBackForward; break;
        case NavigationTypeReload: kind = kWebNavigationReload; break;
        default: break;
        }
        const QString folder = root ? *root : QString();
        // The delegate sees file URLs in place of the private scheme, provided a root is set.
        // Either URL can be null, as the current one is before the first page. Both are released
        // after the call.
        CFURLRef target = CreateURL(AsFileURL(url, folder));
        CFURLRef current = CreateURL(AsFileURL(this->url(), folder));
        const bool go = fDelegate.decideNavigation(target, current, kind);
        if (target)
            CFRelease(target);
        if (current)
            CFRelease(current);
        return go;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // Script dialogs never appear: an alert returns at once, and confirm and prompt answer as if
    // cancelled.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    const WebViewDelegate& fDelegate;
};

// Command keys (Ctrl here) typed while the page has the keyboard belong to
// the window (its menus: close, print, ...): they go to the window's widget.
class CommandKeysToWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
            event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        // Without a separate window above the widget there is nobody to pass the key to, and
        // sending it to the widget itself would bring it back into this filter.
        if (!window || window == widget)
            return false;
        if (event->type() == QEvent::ShortcutOverride)
            return true;  // no shortcut of the page's own
        // The window gets a copy, delivered before sendEvent returns, so a local object is enough.
        // Returning true then keeps the original from the page: Ctrl+W reaches the window and not
        // the engine.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(window, &copy);
        return true;
    }
};

}  // namespace

struct OpaqueWebViewRef {
    WebViewDelegate delegate;
    // Turns null when the host destroys its child widget first. The profile, page, guard and
    // scheme handler are children of the widget and go with it.
    QPointer<QWebEngineView> widget;
    QWebEngineProfile* profile = nullptr;  // owned by the widget
    PreviewPage* page = nullptr;
    LocalFileGuard* guard = nullptr;
    PreviewSchemeHandler* scheme = nullptr;
    // Set by the load functions as well as by loadStarted, so WebViewIsLoading is already true
    // when a load call returns.
    bool loading = false;
    unsigned generation = 0;
};

OSStatus WebViewCreate(HIViewRef parent, WebViewDelegate delegate, WebViewRef* outView) {
    if (!outView)
        return paramErr;
    *outView = nullptr;
    auto* host = reinterpret_cast<OpaqueControlRef*>(parent);
    if (!host || !host->widget)
        return paramErr;
    PrepareEngine();
    auto* view = new OpaqueWebViewRef;
    // Moved in before the page is made, because PreviewPage binds to this member.
    view->delegate = std::move(delegate);
    auto* widget = new QWebEngineView(host->widget);
    view->widget = widget;
    // A profile of its own, kept in memory only: nothing of a preview stays on disk.
    view->profile = new QWebEngineProfile(widget);
    view->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    view->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    view->guard = new LocalFileGuard(widget);
    view->profile->setUrlRequestInterceptor(view->guard);
    view->scheme = new PreviewSchemeHandler(widget);
    view->profile->installUrlSchemeHandler(kPreviewScheme, view->scheme);
    view->page = new PreviewPage(view->profile, view->delegate, widget);
    view->page->root = &view->guard->root;
    QWebEngineSettings* settings = view->page->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The private scheme counts as local, so this is what lets a preview use files at all; the
    // guard narrows it to the root folder.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    widget->setPage(view->page);
    // The lambdas hold the bare view pointer. WebViewDispose deletes the page, their sender,
    // before the view, so none of them can run on a freed view.
    QObject::connect(view->page, &QWebEnginePage::loadStarted, widget, [view] { view->loading = true; });
    auto* keys = new CommandKeysToWindow(widget);
    QObject::connect(view->page, &QWebEnginePage::loadFinished, widget, [view, keys](bool ok) {
        // Cleared before the delegate is told, so that a delegate starting another load from its
        // callback does not have its loading flag wiped.
        view->loading = false;
        // The engine's inner widget, which receives the keys, may appear or change with a load, so
        // the filter is installed after each one. Installing the same filter twice on one object
        // does not make it run twice.
        if (QWidget* proxy = view->widget ? view->widget->focusProxy() : nullptr)
            proxy->installEventFilter(keys);
        if (view->delegate.didFinishLoad)
            view->delegate.didFinishLoad(ok);
    });
    widget->setGeometry(host->widget->rect());
    KeepWidgetOverHost(host->widget, widget);
    widget->show();
    *outView = view;
    return noErr;
}

void WebViewDispose(WebViewRef view) {
    if (!view)
        return;
    if (view->widget) {
        // Everything here is skipped when the widget has already gone, since its children went
        // with it; only the view struct is left to free.
        view->page->triggerAction(QWebEnginePage::Stop);
        view->widget->hide();
        // The page goes before its profile.
        delete view->page;
        // The widget goes once control is back in the event loop, taking the profile, guard and
        // scheme handler along.
        view->widget->deleteLater();
    }
    delete view;
}

void WebViewSetLocalRoot(WebViewRef view, CFURLRef folder) {
    if (!view)
        return;
    const QUrl url = ToQUrl(folder);
    // Null, a URL that is not a file, or a folder that does not exist gives an empty root, and
    // with it every local file is blocked. The guard and the handler must always get the same
    // value. Pages already shown are not reloaded.
    view->guard->root = url.isLocalFile() ? QFileInfo(url.toLocalFile()).canonicalFilePath() : QString();
    view->scheme->root = view->guard->root;
}

void WebViewSetApplicationNameForUserAgent(WebViewRef view, CFStringRef name) {
    if (!view || !name)
        return;
    // The base comes from the default profile, not from this view's, so a second call replaces the
    // name instead of adding another.
    const QString base = QWebEngineProfile::defaultProfile()->httpUserAgent();
    view->profile->setHttpUserAgent(base + u' ' + QStringFromCFString(name));
}

CFStringRef WebViewCopyUserAgent(WebViewRef view) {
    return view ? CFStringCreateFromQString(view->profile->httpUserAgent()) : nullptr;
}

OSStatus WebViewLoadHTMLString(WebViewRef view, CFStringRef html, CFURLRef baseURL, bool allowScripts) {
    if (!view || !html)
        return paramErr;
    // Set before the load, so that the new page starts under this choice. It stays in force until
    // the next load call.
    view->page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, allowScripts);
    const QUrl base = ToQUrl(baseURL);
    const QString name = base.isLocalFile() ? QFileInfo(base.toLocalFile()).fileName() : QStringLiteral("untitled.html");
    // Text and path must be in place before load, as the engine asks the handler for them
    // afterwards. UTF-8 matches the charset the handler announces.
    view->scheme->html = QStringFromCFString(html).toUtf8();
    view->scheme->pagePath = u'/' + name;
    QUrl url;
    url.setScheme(kPreviewScheme);
    url.setHost(kPreviewHost);
    url.setPath(view->scheme->pagePath);
    // A new query each time, so that the engine loads the page again.
    url.setQuery(QStringLiteral("v=%1").arg(++view->generation));
    view->loading = true;
    view->page->load(url);
    return noErr;
}

OSStatus WebViewLoadURL(WebViewRef view, CFURLRef url, bool allowScripts) {
    if (!view || !url)
        return paramErr;
    view->page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, allowScripts);
    view->loading = true;
    // Goes straight to the engine, without the private scheme; a file URL must therefore lie
    // within the root or the guard blocks it.
    view->page->load(ToQUrl(url));
    return noErr;
}

void WebViewReload(WebViewRef view) {
    if (view)
        view->page->triggerAction(QWebEnginePage::Reload);
}

bool WebViewIsLoading(WebViewRef view) { return view && view->loading; }

CFURLRef WebViewCopyURL(WebViewRef view) {
    if (!view)
        return nullptr;
    QUrl url = AsFileURL(view->page->url(), view->guard->root);
    // AsFileURL has already dropped the counter from a preview's address; this also strips the
    // query of a file loaded directly. The caller releases the result, which is null while there
    // is no address.
    if (url.isLocalFile())
        url.setQuery(QString());
    return CreateURL(url);
}

HIPoint WebViewGetScrollPosition(WebViewRef view) {
    const QPointF p = view ? view->page->scrollPosition() : QPointF();
    return {CGFloat(p.x()), CGFloat(p.y())};
}

HISize WebViewGetContentsSize(WebViewRef view) {
    const QSizeF s = view ? view->page->contentsSize() : QSizeF();
    return {CGFloat(s.width()), CGFloat(s.height())};
}

void WebViewScrollTo(WebViewRef view, HIPoint position) {
    if (!view)
        return;
    // Runs in a script world apart from the page's own, so it works with page scripts switched off
    // and cannot clash with their names. The call is asynchronous: the scroll position may still
    // be the old one on return.
    view->page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2);").arg(position.x).arg(position.y),
                              QWebEngineScript::ApplicationWorld);
}

void WebViewPrintToPDF(WebViewRef view, const char* path, std::function<void(bool)> done) {
    if (!view || !path) {
        if (done)
            done(false);
        return;
    }
    const QString file = QString::fromUtf8(path);
    // The connection must be known inside the lambda that is used to create it, so it sits in a
    // shared object filled in by the assignment.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view->page, &QWebEnginePage::pdfPrintingFinished, view->widget,
                                   [connection, done, file](const QString& written, bool ok) {
                                       // The signal belongs to the page, not to one print, so
                                       // results for other paths are passed over and the
                                       // connection waits for its own.
                                       if (written != file)
                                           return;
                                       QObject::disconnect(*connection);
                                       if (done)
                                           done(ok);
                                   });
    view->page->printToPdf(file);
}

void WebViewEvaluateScript(WebViewRef view, CFStringRef script, std::function<void(CFStringRef)> done) {
    if (!view || !script)
        return;
    view->page->runJavaScript(QStringFromCFString(script), QWebEngineScript::ApplicationWorld,
                              [done](const QVariant& value) {
                                  // The result arrives as text, lent to the callback and released
                                  // after it. Numbers and booleans are converted; a script without
                                  // a result gives an empty string.
                                  CFStringRef text = CFStringCreateFromQString(value.toString());
                                  if (done)
                                      done(text);
                                  if (text)
                                      CFRelease(text);
                              });
}
