#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Every request of the Chromium engine asks for Simplified Chinese.
class ChromiumLanguageInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
