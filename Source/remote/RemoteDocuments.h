#pragma once
// Opening files from servers as documents. An ftp or sftp URL names one file;
// opening it connects (the password from the URL, else the keychain's; SFTP
// through ssh, the password answering ssh's password question; FTP anonymous
// when the URL names no user), downloads the file into a new temporary copy and
// opens the copy as a CRemoteTextDocument, titled with the remote name and
// saved back to the server. A second open of the same server item (host and
// user compared ignoring case, the path exactly) shows the open document
// instead of downloading again. A URL only ever opens a document: nothing in
// it is run, and its host and user cannot become options of ssh.
//
// Failures raise (the standard exception; the client's words, such as ssh's
// "Permission denied", as its message); nothing is left behind: the copy of a
// download that failed is removed.

#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"

class TAEServerEvent;

// Opens the event's ftp or sftp URL (the event may be null); the document.
SmartPtr<CDocument> OpenRemoteURLEvent(TAEServerEvent* event, CFURLRef url);

// The events 'Arch'/'Ftch' (download the item and open it as a document) and
// 'Arch'/'Stor' (upload the local file '----' to the item). The item is named
// by the location record's keys as parameters: 'SFTP', 'FTPh', 'Port', 'ArGU',
// 'ArGp' (the password; else the keychain's), 'FTPc' (the path); 'CnID' names
// a connection to reuse while it lives and serves that account. Failures
// raise (the event's reply tells them); the transfer runs on a worker with
// progress and Stop. Any other event of the class: errAEEventNotHandled.
void HandleRemoteFileEvent(TAEServerEvent& event);

// The document factory of kRemoteTextDocumentClass, for the document
// manager's registry; only OpenRemoteURLEvent has it make documents (null otherwise).
SmartPtr<CDocument> MakeRemoteTextDocument();

// The document a recovery copy of a remote file comes back in (for
// SetAutoSaveRemoteDocumentMaker): bound to a new empty temporary copy and to
// the URL's location (password from the keychain when saved); null for a URL
// that names no server file.
SmartPtr<CDocument> MakeRecoveredRemoteDocument(CFStringRef url);

// Save to Server (copy false) and Save a Copy to Server (copy true) of a
// document: the connection sheet (on the parent window, or as a panel) names
// the server and the path, a folder path taking the document's name; the
// document's text is written into a new temporary copy and uploaded on a
// worker (progress, Stop). Then Save to Server moves the document to the
// server: the copy opens as the remote document (in its own window) and the
// local or untitled document closes without saving; Save a Copy leaves the
// document as it was. A cancelled sheet, a failed write or upload leave the
// document as it was (the failure is shown in an alert) and no copy behind.
// Returns at once when the sheet is on a window; the status of starting it.
OSStatus SaveDocumentToServer(CDocument* document, bool copy, WindowRef parent);
// The upload part, given the server URL (with password) the sheet delivered: the status.
OSStatus SaveDocumentToServerURL(CDocument* document, bool copy, CFURLRef url);

// The open remote document of the same server item as the URL, or null.
SmartPtr<CDocument> FindOpenDocumentForFTPURL(CFURLRef url);
