// Tribunet: the log-in item Nelva carries in its bundle and installs beside itself, with a launch
// agent that starts it at every log-in. It holds no work of its own here: started, it ends at once,
// so that Nelva's start-up finds it in place and its launch agent has a program to run.
int main() { return 0; }
