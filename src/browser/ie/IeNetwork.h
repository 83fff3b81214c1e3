#pragma once

class QNetworkAccessManager;

// The one network access of all IE views: Accept-Language zh-CN on every request, a disk
// cache under AppDir + "cache/webkit/" and cookies kept there across runs. Logins asked by
// a server go to the view whose page made the request.
QNetworkAccessManager* IeNetworkAccessManager();
