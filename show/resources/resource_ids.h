// Resource and control ids shared by the program and its resource script.
#define IDD_SETTINGS 101
#define IDI_OMBRIX 1
#define IDC_SOUND 1000
#define IDC_FULLSCREEN 1001
#define IDC_LOOP 1002
#define IDC_BRIGHTER 1009
