// Builds the application object and returns its event loop's exit code.
int main(int argc, char** argv)
{
    TProgramApplication app(argc, argv);
    return app.exec();
}
