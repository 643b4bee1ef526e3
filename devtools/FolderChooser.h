#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// The folder chooser the project tool shows. The application shell gives a
// Qt Quick FolderDialog that brings the app to the front; tests give their
// own. Called on the GUI thread; the future is fulfilled there too.
class FolderChooser
{
public:
    struct Request
    {
        QString acceptLabel; // the confirm button
        QString message;     // the line above the folders
        QString startFolder; // empty: the chooser's own choice
        QString picked;      // a folder in it shown picked at first (the last project); empty: none
        QString title;       // the window's title; empty: the project tool's
    };

    virtual ~FolderChooser() = default;
    // The chosen folder, or nothing when the user cancelled.
    virtual QFuture<std::optional<QString>> choose(const Request &request) = 0;
};
