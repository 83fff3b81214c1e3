#pragma once

class QWebEngineProfile;

// The engine never downloads: each download is cancelled and handed, with its address,
// suggested name and size, to the view whose page started it.
void RouteChromiumDownloads(QWebEngineProfile* profile);
