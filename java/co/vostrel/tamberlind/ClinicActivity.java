package co.vostrel.tamberlind;

/** The app activity's static face: the store review request. */
public final class ClinicActivity {
    private static int reviewRequests;

    private ClinicActivity() {}

    public static synchronized void requestReview() {
        reviewRequests++;
    }

    public static synchronized int reviewRequests() {
        return reviewRequests;
    }
}
