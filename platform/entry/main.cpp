// main.cpp: the process entry point of the program.
int main()
{
    return 0;
}
