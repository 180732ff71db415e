#include "app/ecapp.h"
CEcApp::CEcApp() {}
CEcApp::~CEcApp() {}
bool CEcApp::InitInstance() { return true; }
int CEcApp::ExitInstance() { return 0; }
