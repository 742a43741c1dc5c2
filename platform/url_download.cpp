/*
 * Runs a download as a blocking call: a local event loop waits on Qt's asynchronous reply while
 * signal handlers move arriving bytes into a save file. Each pass of the request loop sends one
 * request and ends in another redirect, a failure or success. The handlers share one failure text:
 * whichever sets it aborts the reply, which ends the event loop, and the code after it discards or
 * commits the file by that text.
 */
#include "platform/url_download.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "platform/paths.h"

namespace platform {

bool UrlDownload::execute() {
  error_.clear();
  stopped_ = false;
  if (!QCoreApplication::instance()) {
    error_ = "No application object to run the download";
    return false;
  }
  if (maxBytes <= 0) {
    error_ = "No size limit was given for the download of " + url;
    return false;
  }
  // The check sees the raw text before it is parsed, so it must cope with text that is no URL at
  // all; the scheme test below still applies to what it lets through.
  if (allowAddress && !allowAddress(url)) {
    error_ = "The address " + url + " may not be used for downloads";
    return false;
  }
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) {
    error_ = "The address " + url + " is not an http or https address";
    return false;
  }
  const auto host = toHostPath(targetFile);
  if (!host) {
    error_ = "The file name " + targetFile + " is not a valid path";
    return false;
  }
  QSaveFile file(QString::fromStdString(host->string()));
  if (!file.open(QIODevice::WriteOnly)) {
    error_ = "Cannot write " + targetFile + ": " + file.errorString().toStdString();
    return false;
  }

  QNetworkAccessManager manager;
  std::string failure;  // a failure of ours, which Qt's error text would not say
  int64_t received = 0;
  // The whole download, redirects included, ends within totalLimitMs.
  QElapsedTimer clock;
  clock.start();
  QUrl current = address;
  for (int redirects = 0;; ++redirects) {
    QNetworkRequest request(current);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed here, one request each, so that every address is checked and
    // counted whatever the server sends.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(inactivityLimitMs);

    QNetworkReply* reply = manager.get(request);
    auto isRedirect = [reply] {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // A 3xx status alone is not enough: a 304 without a target is no redirect and fails below as
      // "The server answered 304".
      return status >= 300 && status <= 399 &&
             reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
      const QByteArray bytes = reply->readAll();
      if (isRedirect()) return;  // the body of a redirect is no part of the file
      received += bytes.size();
      if (received > maxBytes) {
        failure = "The file is larger than " + std::to_string(maxBytes) + " bytes";
        reply->abort();
        return;
      }
      if (file.write(bytes) != bytes.size()) {
        failure = "Cannot write " + targetFile + ": " + file.errorString().toStdString();
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&, reply](qint64 progress, qint64 total) {
                       // No reports follow once the download has failed or been stopped, since
                       // abort() can raise signals of its own.
                       if (!onProgress || !failure.empty() || stopped_ || isRedirect()) return;
                       bool stop = false;
                       onProgress(progress, total, stop);
                       if (stop) {
                         stopped_ = true;
                         failure = "The download was stopped";
                         reply->abort();
                       }
                     });
    QTimer overall;
    if (totalLimitMs > 0) {
      overall.setSingleShot(true);
      QObject::connect(&overall, &QTimer::timeout, reply, [&, reply] {
        if (failure.empty())
          failure =
              "The download did not end within " + std::to_string(totalLimitMs / 1000) + " seconds";
        reply->abort();
      });
      // Redirects use up the same limit: with 1000 ms allowed and 700 spent, this request gets
      // 300. A limit already used up gives 0, which fires as soon as the event loop runs.
      overall.start(std::max<qint64>(0, totalLimitMs - clock.elapsed()));
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would send no further signal to end the loop.
    if (!reply->isFinished()) loop.exec();
    overall.stop();

    if (failure.empty() && isRedirect()) {
      // A relative target is resolved against the address that sent it: "c" sent by /a/b becomes
      // /a/c on the same host.
      const QUrl next =
          current.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
      const std::string nextUrl = next.toString().toStdString();
      reply->deleteLater();
      // Counts the redirects already followed: with maxRedirects 5, the sixth arrives while the
      // count is 5 and fails.
      if (redirects >= maxRedirects) {
        failure = "too many redirects (more than " + std::to_string(maxRedirects) + ")";
      } else if (allowAddress && !allowAddress(nextUrl)) {
        failure = "The address " + nextUrl + " may not be used for downloads";
      } else if (next.scheme() != "http" && next.scheme() != "https") {
        failure = "The address " + nextUrl + " is not an http or https address";
      } else {
        current = next;
        continue;
      }
      break;
    }
    // An earlier failure stays, because abort() leaves its own error on the reply, which would
    // hide the real cause.
    if (failure.empty() && reply->error() != QNetworkReply::NoError)
      failure = reply->errorString().toStdString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (failure.empty() && (status < 200 || status > 299))
      failure = "The server answered " + std::to_string(status);
    if (failure.empty()) {
      // Bytes still waiting in the reply belong to the file and count towards the limit too.
      const QByteArray rest = reply->readAll();
      received += rest.size();
      if (received > maxBytes)
        failure = "The file is larger than " + std::to_string(maxBytes) + " bytes";
      else if (file.write(rest) != rest.size())
        failure = "Cannot write " + targetFile + ": " + file.errorString().toStdString();
    }
    reply->deleteLater();
    break;
  }
  if (!failure.empty()) {
    file.cancelWriting();
    error_ = failure;
    return false;
  }
  // Only here does the temporary file replace the target, and this step can still fail.
  if (!file.commit()) {
    error_ = "Cannot write " + targetFile + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace platform
