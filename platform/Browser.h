#pragma once
// Opening an address in the desktop's browser. xdg-open is run as a process
// and its exit status checked, so that an address no browser could show is
// known as such: a missing xdg-open, or one that cannot start, fails at once;
// one that ends with a status other than 0 reports it through `failed` when
// it ends (the event loop must run).
//
//   if (!plat::OpenInBrowser(url, [](const QString& why) { ShowError(why); }))
//       ShowError(QStringLiteral("No browser could open ") + url.toString());

#include <QString>
#include <QUrl>
#include <functional>

namespace plat {

// True when xdg-open started with the address; `failed` receives the reason
// when it ends without showing it. Never called for a false return.
bool OpenInBrowser(const QUrl& url, std::function<void(const QString& why)> failed);

} // namespace plat
