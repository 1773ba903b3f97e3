#pragma once
// The interval verbs handed to the KRNMgr that has the document open, over the socket the
// single-instance check listens on (same user only). The asking side sends
//   "edit <bytes>\n" and its arguments, each ended by a NUL byte,
// the running tracker runs them on its model and answers
//   "done <exit code> <bytes of out> <bytes of errors>\n" and the two texts.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class QLocalSocket;
class CTrackerModel;

// Runs the arguments in the tracker that has document open. Its exit code with its texts in
// out and errors; -1 when no tracker has the document open (or it did not answer).
int HandOverEdit(const QString& document, const std::vector<std::string>& args, std::string& out,
                 std::string& errors);

// The running tracker's side, for a first line that is no "raise": true when it was an edit
// request, which is answered on socket.
bool ServeEditRequest(QLocalSocket* socket, const QByteArray& line, CTrackerModel& model);
