// text.h: the small text routines under command input: words, number and
// point parsing, option matching and prompt building.
#pragma once

// Text routines; white space is the blank and the bytes 9 to 13.
char* TrimAtNewline(char* text);
int CountWords(const char* text);
const char* FindWord(const char* text, int n);
int CopyWord(char* dest, const char* text, int n);
char* CopyFirstWord(char* dest, const char* text);
int CompareOptionWord(const char* word, const char* options, int n);
int IsBlank(int c);
const char* SkipBlanks(const char* text);
int CountCommas(const char* text);
int CountLessThanSigns(const char* text);
int ParseDouble(const char* text, double* value);
int ParseInt(const char* text, int* value);
int ParseHex(const char* text, int* value);
int ParsePoint2(const char* text, double* p);
int ParsePoint3(const char* text, double* p);
int ParsePolar(const char* text, double* angle, double* distance);
int ParseFourInts(const char* text, int* v);
int MatchOption(const char* typed, const char* options);
char* BuildPrompt(const char* prompt, const char* options);  // caller frees
