// The toolkit's floor: an application that only shows a message box with the
// same texts, no probe, no bundle, no plugin loading.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMessageBox box;
  box.setWindowTitle("Velmarine Local");
  box.setText("Velmarine Local");
  box.setInformativeText(
      "Version 1.0.0 is ready. Formats: pdf, docx, odt, rtf. Sessions in use: 1 of 4. Documents "
      "stay on this computer.");
  box.addButton("Copy diagnostics", QMessageBox::AcceptRole);
  box.addButton("Close", QMessageBox::RejectRole);
  return box.exec() * 0;
}
