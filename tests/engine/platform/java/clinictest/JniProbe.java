package clinictest;

/** Static methods the native side calls in the JNI round-trip test. */
public final class JniProbe {
    private static int pokes = 0;
    private static String last = "";

    private JniProbe() {}

    public static void poke() { pokes++; }

    public static int pokes() { return pokes; }

    public static int add(int a, int b) { return a + b; }

    public static boolean remember(String text, boolean flag) {
        last = text;
        return flag && text.length() == 5;
    }

    public static int lastLength() { return last.length(); }

    public static int boom() { throw new IllegalStateException("thrown on purpose"); }
}
