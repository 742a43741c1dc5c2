#include "platform/url_download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include "platform/paths.h"

namespace platform {

bool UrlDownload::execute() {
  error_.clear();
  stopped_ = false;
  if (!QCoreApplication::instance()) {
    error_ = "No application object to run the download";
    return false;
  }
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
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(maxRedirects);
  request.setTransferTimeout(inactivityLimitMs);

  QNetworkReply* reply = manager.get(request);
  std::string failure;  // a failure of ours, which Qt's error text would not say
  int64_t received = 0;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [&, reply](const QUrl& next) {
    const std::string nextUrl = next.toString().toStdString();
    if (allowAddress && !allowAddress(nextUrl)) {
      failure = "The address " + nextUrl + " may not be used for downloads";
      reply->abort();
      return;
    }
    emit reply->redirectAllowed();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
    const QByteArray bytes = reply->readAll();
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
                     if (!onProgress || !failure.empty() || stopped_) return;
                     bool stop = false;
                     onProgress(progress, total, stop);
                     if (stop) {
                       stopped_ = true;
                       failure = "The download was stopped";
                       reply->abort();
                     }
                   });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();

  if (failure.empty() && reply->error() != QNetworkReply::NoError)
    failure = reply->errorString().toStdString();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (failure.empty() && (status < 200 || status > 299))
    failure = "The server answered " + std::to_string(status);
  if (failure.empty()) {
    const QByteArray rest = reply->readAll();
    if (file.write(rest) != rest.size())
      failure = "Cannot write " + targetFile + ": " + file.errorString().toStdString();
  }
  if (!failure.empty()) {
    file.cancelWriting();
    error_ = failure;
    return false;
  }
  if (!file.commit()) {
    error_ = "Cannot write " + targetFile + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace platform
