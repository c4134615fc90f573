// Zorvanka's entry: the application object, its title, the main window and the message loop.
#include "app/form1.h"

int main() {
  Application->Initialize();
  Application->SetTitle("Zorvanka");
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
